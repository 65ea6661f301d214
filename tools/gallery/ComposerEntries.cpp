/*
 * Registers the message composer in its various states, along with the file-drop overlay laid over
 * a conversation. Most entries start from composer(), which returns an idle composer, and then
 * change it with one or two setters before handing it over. Every factory builds a new widget, so
 * no state carries over from one entry to another. Uploads, recording and hotkey failures are set
 * directly on the view, with no service behind them.
 */
#include "app/Chat/AttachmentStaging.h"
#include "app/Main/Composer/ComposerTextView.h"
#include "app/Main/Composer/ComposerView.h"
#include "app/Main/Composer/FileDrop.h"
#include "tools/gallery/GalleryRegistry.h"
#include "tools/gallery/fixtures/DesignFixtures.h"

#include <QStackedLayout>

namespace quillstead::gallery {

namespace {

// Only the id and the filename vary. The MIME type is PDF whatever the extension says, so the
// chips in these entries differ by name alone.
ChatAttachment staged(const QString &id, const QString &filename)
{
    ChatAttachment attachment;
    attachment.id = id;
    attachment.mimeType = QStringLiteral("application/pdf");
    attachment.filename = filename;
    return attachment;
}

// A composer in a thread, idle, with the assistant key of the voice services' default.
std::unique_ptr<ComposerView> composer(const QString &threadId = QStringLiteral("assistant"),
                                       const std::optional<QString> &recipient = std::nullopt)
{
    // Without arguments this is the assistant thread with no recipient. The thread is set last,
    // after the key label, so both are known by the time a caller adds its own state.
    auto view = std::make_unique<ComposerView>();
    view->setAssistantKeyLabel(QStringLiteral("Right Alt"));
    view->setThread(threadId, recipient);
    return view;
}

// The conversation with the drop veil over it.
std::unique_ptr<QWidget> overlaidConversation()
{
    auto pane = std::make_unique<QWidget>();
    auto *stack = new QStackedLayout(pane.get());
    // The default mode shows just the current widget, which would hide the conversation behind the
    // veil. StackAll keeps both visible, and setCurrentWidget() below raises the overlay above the
    // conversation.
    stack->setStackingMode(QStackedLayout::StackAll);
    QWidget *conversation = fixtures::conversationBehind(pane.get());
    // The minimum height gives the overlay an area to cover even if the conversation itself would
    // ask for less.
    conversation->setMinimumHeight(260);
    stack->addWidget(conversation);
    auto *overlay = new FileDropOverlay(pane.get());
    stack->addWidget(overlay);
    stack->setCurrentWidget(overlay);
    return pane;
}

} // namespace

void registerComposerViews(GalleryRegistry &registry)
{
    registry.add(QStringLiteral("composer"), QStringLiteral("assistant-placeholder"), 560, [] { return composer(); });
    registry.add(QStringLiteral("composer"), QStringLiteral("reply-placeholder"), 560,
                 [] { return composer(QStringLiteral("t1"), QStringLiteral("Dana Whitfield")); });
    // Right Alt is AltGr on this layout, or the desktop serves no hotkey: nothing tells the person to hold it.
    const std::pair<const char *, KeyReach> unreachable[] = {{"assistant-key-unreachable", KeyReach::keyTaken},
                                                             {"hotkeys-refused", KeyReach::refused},
                                                             {"hotkeys-unassigned", KeyReach::unassigned},
                                                             {"no-hotkeys", KeyReach::noHotkeys}};
    // The state name is turned into a QString right away, and reach is captured by value because
    // the array is local to this function. A reference would dangle once registration has returned
    // and the factory is run.
    for (const auto &[state, reach] : unreachable)
        registry.add(QStringLiteral("composer"), QString::fromLatin1(state), 560, [reach] {
            auto view = composer();
            // Applied after composer() has set the key label, so the label is present in all four
            // cases and the reach alone decides what the person is told.
            view->setAssistantKeyReaches(reach);
            return view;
        });
    registry.add(QStringLiteral("composer"), QStringLiteral("recording"), 560, [] {
        auto view = composer();
        // Sets the view's recording state directly; no microphone is opened here.
        view->setRecording(true);
        return view;
    });
    registry.add(QStringLiteral("composer"), QStringLiteral("drop-targeted"), 560, [] {
        auto view = composer();
        view->setDropTargeted(true);
        return view;
    });
    registry.add(QStringLiteral("composer"), QStringLiteral("project-chip"), 560, [] {
        auto view = composer(QStringLiteral("t1"), QStringLiteral("Dana Whitfield"));
        ProjectSuggestion suggestion;
        // The suggestion names t1 as the thread it came from, the same thread the composer was
        // opened on two lines up. Keep the two equal when changing either, so that the chip
        // belongs to the conversation shown.
        suggestion.projectId = QStringLiteral("p1");
        suggestion.projectTitle = QStringLiteral("Q3 launch");
        suggestion.fromThreadId = QStringLiteral("t1");
        view->setProjectSuggestion(suggestion);
        view->setText(QStringLiteral("Draft the launch email for the partners"));
        return view;
    });
    registry.add(QStringLiteral("composer"), QStringLiteral("chips-uploading"), 560, [] {
        // The fields are the staged files, whether an upload is still going on, and an error text.
        // Here the flag is true with no error, and the second filename is far too long for a chip,
        // which shows how it is cut.
        auto view = composer();
        view->setStaging({{staged(QStringLiteral("a1"), QStringLiteral("Q3 forecast.pdf")),
                           staged(QStringLiteral("a2"),
                                  QStringLiteral("a very long file name that runs on and on and "
                                                 "does not stop until the chip cuts it.xlsx"))},
                          true,
                          std::nullopt});
        return view;
    });
    registry.add(QStringLiteral("composer"), QStringLiteral("chips-error"), 560, [] {
        auto view = composer();
        // Seven files dropped: the first five staged, the rest refused.
        view->setStaging({{staged(QStringLiteral("a1"), QStringLiteral("Q3 forecast.pdf")),
                           staged(QStringLiteral("a2"), QStringLiteral("Board deck.key")),
                           staged(QStringLiteral("a3"), QStringLiteral("Headcount.xlsx")),
                           staged(QStringLiteral("a4"), QStringLiteral("Notes.md")),
                           staged(QStringLiteral("a5"), QStringLiteral("Logo.png"))},
                          false,
                          AttachmentStagingCopy::partialFit(2)});
        return view;
    });
    registry.add(QStringLiteral("composer"), QStringLiteral("maximum-height"), 560, [] {
        auto view = composer();
        QStringList lines;
        // Fourteen numbered lines, enough to bring the text to the composer's greatest height. The
        // numbers make it visible which lines are in view once the text no longer fits.
        for (int line = 1; line <= 14; ++line)
            lines.append(QStringLiteral("Line %1 of a long request that keeps going").arg(line));
        view->setText(lines.join(u'\n'));
        return view;
    });
    registry.add(QStringLiteral("file-drop-overlay"), QStringLiteral("over-conversation"), 560,
                 [] { return overlaidConversation(); });
}

} // namespace quillstead::gallery
