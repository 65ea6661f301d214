// The skills and integrations views: the provider badge and the new-skill form in their states.
#include "tools/gallery/GalleryRegistry.h"

#include "app/Main/Design/IntegrationBrandBadge.h"
#include "app/Main/Skills/NewSkillForm.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QPushButton>

namespace quillstead::gallery {

namespace {

// A store that answers nothing, with the error a gallery state asks for.
class StillStore final : public SkillsStore
{
public:
    explicit StillStore(std::optional<QString> error)
        : m_error(std::move(error))
    {
    }
    QCoro::Task<bool> create(Skill) override { co_return false; }
    QCoro::Task<bool> update(QString, QVariantMap) override { co_return false; }
    std::optional<QString> lastError() const override { return m_error; }
    void touch(const QString &) override { }

private:
    std::optional<QString> m_error;
};

NewSkillForm *form(std::optional<Skill> editing, std::optional<QString> storeError)
{
    NewSkillFormModel::Dependencies dependencies;
    // Owned by the form through a child object, so the gallery keeps nothing alive.
    auto *store = new StillStore(std::move(storeError));
    dependencies.store = store;
    auto *view = new NewSkillForm(std::move(dependencies), std::move(editing));
    QObject::connect(view, &QObject::destroyed, [store] { delete store; });
    return view;
}

} // namespace

void registerSkillsViews(GalleryRegistry &registry)
{
    registry.add(QStringLiteral("integration-badge"), QStringLiteral("providers"), 360, [] {
        auto *row = new QWidget;
        auto *layout = new QHBoxLayout(row);
        layout->setSpacing(8);
        const IntegrationsCatalog::Entry notion{
            QStringLiteral("notion"), QStringLiteral("Notion"), {}, false, false, QStringLiteral("#000000"), false};
        for (const char *id : {"slack", "google", "microsoft", "linear", "attio"})
            layout->addWidget(new IntegrationBrandBadge(QString::fromLatin1(id), std::nullopt, 36));
        layout->addWidget(new IntegrationBrandBadge(QStringLiteral("notion"), notion, 36));
        layout->addWidget(new IntegrationBrandBadge(QStringLiteral("notion"), std::nullopt, 36));
        layout->addStretch();
        return framed(row);
    });
    registry.add(QStringLiteral("new-skill-form"), QStringLiteral("create-empty"), 560,
                 [] { return framed(form(std::nullopt, std::nullopt)); });
    registry.add(QStringLiteral("new-skill-form"), QStringLiteral("create-scheduled"), 560, [] {
        NewSkillForm *view = form(std::nullopt, std::nullopt);
        view->findChild<QCheckBox *>(QStringLiteral("scheduleSwitch"))->setChecked(true);
        for (QPushButton *chip : view->findChildren<QPushButton *>()) {
            if (chip->text() == QStringLiteral("Every hour"))
                chip->click();
        }
        return framed(view);
    });
    registry.add(QStringLiteral("new-skill-form"), QStringLiteral("edit-with-store-error"), 560, [] {
        const QDateTime at(QDate(2026, 5, 4), QTime(9, 0), Qt::UTC);
        const Skill skill{QStringLiteral("s1"),
                          QStringLiteral("weekly-digest"),
                          QStringLiteral("Use on Mondays"),
                          QStringLiteral("Summarise the week's threads in five bullets."),
                          {QStringLiteral("digest"), QStringLiteral("cron_job:j1")},
                          3,
                          std::nullopt,
                          at,
                          at,
                          std::nullopt};
        return framed(form(skill, QStringLiteral("Skills request failed (500): oops")));
    });
}

} // namespace quillstead::gallery
