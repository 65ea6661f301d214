#pragma once

#include "app/Coordinator/HudApprovalRequest.h"

#include <QString>

#include <optional>

namespace quillstead {

// What a routed card shows: who got the request, through which channel word, and what was done.
struct HudRoutedResult
{
    QString recipient;
    QString channel;
    QString summary;
    bool operator==(const HudRoutedResult &) const = default;
};

// What the voice panel shows. Four cases carry a payload; two modes are equal only when the case and
// the payload are, so a second error text or a new approval request is a change of mode.
struct HudMode
{
    enum class Case {
        hidden,
        idle,
        listening,
        processing,
        routed,
        error,
        cancelled,
        approval,
        dictationListening,
        dictationCleaning,
        dictationInserted,
        dictationCopied,
        dictationAXLost,
    };

    Case value = Case::hidden;
    HudRoutedResult routedResult;              // routed
    QString message;                           // error, cancelled
    std::optional<HudApprovalRequest> request; // approval

    static HudMode of(Case value) { return HudMode{value, {}, {}, std::nullopt}; }
    static HudMode routed(HudRoutedResult result) { return HudMode{Case::routed, std::move(result), {}, std::nullopt}; }
    static HudMode error(QString text) { return HudMode{Case::error, {}, std::move(text), std::nullopt}; }
    static HudMode cancelled(QString text) { return HudMode{Case::cancelled, {}, std::move(text), std::nullopt}; }
    static HudMode approval(HudApprovalRequest request) { return HudMode{Case::approval, {}, {}, std::move(request)}; }

    bool is(Case c) const { return value == c; }
    bool operator==(const HudMode &) const = default;
};

// What Escape does in a mode: the stage of the cancel policy.
enum class HudCancelStage {
    hidden,
    idle,
    listening,
    processing,
    dictationListening,
    dictationCleaning,
    result,
    approval
};

inline HudCancelStage cancelStageOf(HudMode::Case mode)
{
    switch (mode) {
    case HudMode::Case::hidden:
        return HudCancelStage::hidden;
    case HudMode::Case::idle:
        return HudCancelStage::idle;
    case HudMode::Case::listening:
        return HudCancelStage::listening;
    case HudMode::Case::processing:
        return HudCancelStage::processing;
    case HudMode::Case::dictationListening:
        return HudCancelStage::dictationListening;
    case HudMode::Case::dictationCleaning:
        return HudCancelStage::dictationCleaning;
    case HudMode::Case::approval:
        return HudCancelStage::approval;
    case HudMode::Case::routed:
    case HudMode::Case::error:
    case HudMode::Case::cancelled:
    case HudMode::Case::dictationInserted:
    case HudMode::Case::dictationCopied:
    case HudMode::Case::dictationAXLost:
        break;
    }
    return HudCancelStage::result;
}

} // namespace quillstead
