/*
 * Describes a built-in automation as a value that can also be used through the EnableableSkill
 * interface, and declares the catalogue of them. The overridden getters serve code that knows only
 * the interface; the summary, icon and hue are plain fields for code that holds the concrete type.
 */
#pragma once

#include "core/Actions/Skills/EnableableSkill.h"

#include <QList>

namespace quillstead {

// A built-in suggested automation.
struct SuggestedAutomation : EnableableSkill
{
    // In `summary(std::move(summary))` and the two like it, the outer name is the member and the
    // inner one the parameter. Members are initialised in the order of their declaration, which
    // this list follows.
    SuggestedAutomation(QString id, QString title, QString summary, QString icon, double accentHue, QString description,
                        QString instructions, std::optional<QString> defaultCron, std::optional<QString> cronPrompt)
        : m_id(std::move(id))
        , m_title(std::move(title))
        , summary(std::move(summary))
        , icon(std::move(icon))
        , accentHue(accentHue)
        , m_description(std::move(description))
        , m_instructions(std::move(instructions))
        , m_defaultCron(std::move(defaultCron))
        , m_cronPrompt(std::move(cronPrompt))
    {
    }

    // The getters return by value; copying a QString shares its data, so this costs little even
    // for the long instructions.
    QString id() const override { return m_id; }
    QString title() const override { return m_title; }
    QString description() const override { return m_description; }
    QString instructions() const override { return m_instructions; }
    std::optional<QString> defaultCron() const override { return m_defaultCron; }
    std::optional<QString> cronPrompt() const override { return m_cronPrompt; }

    // Compares the nine fields declared here and nothing of the base. A new field has to be added
    // by hand, or two entries that differ only in it would be equal. The hue is compared exactly,
    // with no tolerance.
    friend bool operator==(const SuggestedAutomation &a, const SuggestedAutomation &b)
    {
        return a.m_id == b.m_id && a.m_title == b.m_title && a.summary == b.summary && a.icon == b.icon
            && a.accentHue == b.accentHue && a.m_description == b.m_description && a.m_instructions == b.m_instructions
            && a.m_defaultCron == b.m_defaultCron && a.m_cronPrompt == b.m_cronPrompt;
    }

private:
    QString m_id;
    QString m_title;

public:
    QString summary;
    // A system symbol name.
    QString icon;
    // Degrees.
    double accentHue = 0;

private:
    QString m_description;
    QString m_instructions;
    // Absent when the automation has no default schedule. In the catalogue this and the prompt are
    // either both set or both absent.
    std::optional<QString> m_defaultCron;
    std::optional<QString> m_cronPrompt;
};

namespace SuggestedAutomations {

// The seven suggestions in catalogue order, made once.
const QList<SuggestedAutomation> &all();

} // namespace SuggestedAutomations

} // namespace quillstead
