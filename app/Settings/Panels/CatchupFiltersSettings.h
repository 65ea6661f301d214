#pragma once

// The catch-up filters tab: what "Less like this" does, then the active rules, each a card with its
// label, what it matches, its rule text and a Remove button. A load or removal failure shows its
// fixed line in place of the list, with a Retry that lists the rules again. Loads once when first shown.

#include <QHash>
#include <QWidget>

class QLabel;
class QVBoxLayout;

namespace quillstead {

class CatchupFiltersModel;
class LoadFailedRow;
class CatchupFiltersService;

class CatchupFiltersSettings final : public QWidget
{
    Q_OBJECT
public:
    explicit CatchupFiltersSettings(CatchupFiltersService &service, QWidget *parent = nullptr);

    CatchupFiltersModel &model() const { return *m_model; }

    enum class Shown { loading, error, rules, empty };
    Shown shown() const;
    // The cards, one per rule in list order.
    QList<QWidget *> cards() const;

private:
    void render();
    void rebuildCards();

    CatchupFiltersModel *m_model = nullptr;
    QWidget *m_loadingRow = nullptr;
    LoadFailedRow *m_error = nullptr;
    QLabel *m_empty = nullptr;
    QWidget *m_cards = nullptr;
    QVBoxLayout *m_cardsLayout = nullptr;
    QByteArray m_builtFrom;
};

} // namespace quillstead
