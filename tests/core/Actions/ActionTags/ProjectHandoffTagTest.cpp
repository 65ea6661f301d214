/*
 * Checks that ProjectHandoffTag::extract takes handoff tags out of a reply and returns the
 * remaining text together with the ids the tags named. The two results are compared separately,
 * since a tag with a blank value is removed without yielding an id.
 */
#include "core/Actions/ActionTags/ProjectHandoffTag.h"

#include <gtest/gtest.h>

using namespace quillstead;

TEST(ProjectHandoffTag, ExtractTable)
{
    struct Case
    {
        const char *name;
        QString text;
        QString stripped;
        QStringList ids;
    };
    // Text around a tag is left alone, so both spaces beside the first one remain. Ids are trimmed
    // and listed in reading order with repeats, as b, a, b shows. A project tag may also carry a
    // log id. A tag that does not fit the pattern stays in the text and gives no id.
    const std::vector<Case> cases = {
        {"upper-case self-closing tag with spaces around the value",
         "Sure. <PROJECT_HANDOFF PROJECT_ID=\"  p1 \"/> Moving on.",
         "Sure.  Moving on.",
         {"p1"}},
        {"log tag with its closing tag", "A\n<log_handoff log_id=\"L7\">\n</log_handoff>\nB", "A\n\nB", {"L7"}},
        {"mixed names", "<project_handoff log_id=\"x\" />", "", {"x"}},
        {"no tag at all", "Nothing to see <project id=\"p\"/>", "Nothing to see <project id=\"p\"/>", {}},
        {"the word without a tag", "the _handoff step", "the _handoff step", {}},
        {"blank value is removed without an id", "a<project_handoff project_id=\" \"/>b", "ab", {}},
        {"several tags keep order and duplicates",
         "<project_handoff project_id=\"b\"/>1<project_handoff project_id=\"a\"/>2<log_handoff log_id=\"b\"/>",
         "12",
         {"b", "a", "b"}},
        {"an attribute with another name is no tag",
         "<project_handoff name=\"p\"/>",
         "<project_handoff name=\"p\"/>",
         {}},
        {"no space before the attribute",
         "<project_handoffproject_id=\"p\"/>",
         "<project_handoffproject_id=\"p\"/>",
         {}},
        {"a vertical tab is no space",
         "<project_handoff\vproject_id=\"p\"/>",
         "<project_handoff\vproject_id=\"p\"/>",
         {}},
        {"a no-break space is a space", "<project_handoff\u00A0project_id=\"p\"/>", "", {"p"}},
    };
    for (const Case &c : cases) {
        const ProjectHandoffTag::Extracted extracted = ProjectHandoffTag::extract(c.text);
        EXPECT_EQ(extracted.stripped, c.stripped) << c.name;
        EXPECT_EQ(extracted.ids, c.ids) << c.name;
    }
}
