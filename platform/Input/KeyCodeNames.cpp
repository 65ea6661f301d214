/*
 * Translates between numeric key codes and XKB key names in both directions. One list of rows
 * fills two maps on first use, one for each direction, and the two lookup functions only read
 * them. A key missing from the rows is unknown both ways, so supporting another key takes one new
 * row.
 */
#include "platform/Input/KeyCodeNames.h"

#include <map>

namespace quillstead::KeyCodeNames {

namespace {

struct Tables
{
    std::map<quint16, QByteArray> byCode;
    std::map<QByteArray, quint16> byName;
};

const Tables &tables()
{
    // Built once, on the first lookup; C++ makes that initialization thread-safe, and the tables
    // are const afterwards, so later lookups need no lock.
    static const Tables built = [] {
        const std::pair<quint16, const char *> rows[] = {
            // modifier keys
            {54, "RWIN"},
            {55, "LWIN"},
            {56, "LFSH"},
            {57, "CAPS"},
            {58, "LALT"},
            {59, "LCTL"},
            {60, "RTSH"},
            {61, "RALT"},
            {62, "RCTL"},
            // function keys
            {122, "FK01"},
            {120, "FK02"},
            {99, "FK03"},
            {118, "FK04"},
            {96, "FK05"},
            {97, "FK06"},
            {98, "FK07"},
            {100, "FK08"},
            {101, "FK09"},
            {109, "FK10"},
            {103, "FK11"},
            {111, "FK12"},
            {105, "FK13"},
            {107, "FK14"},
            {113, "FK15"},
            {106, "FK16"},
            {64, "FK17"},
            {79, "FK18"},
            {80, "FK19"},
            {90, "FK20"},
            // navigation
            {114, "INS"},
            {115, "HOME"},
            {119, "END"},
            {116, "PGUP"},
            {121, "PGDN"},
            {117, "DELE"},
            {123, "LEFT"},
            {124, "RGHT"},
            {125, "DOWN"},
            {126, "UP"},
            // letters
            {0, "AC01"},
            {1, "AC02"},
            {2, "AC03"},
            {3, "AC04"},
            {5, "AC05"},
            {4, "AC06"},
            {38, "AC07"},
            {40, "AC08"},
            {37, "AC09"},
            {12, "AD01"},
            {13, "AD02"},
            {14, "AD03"},
            {15, "AD04"},
            {17, "AD05"},
            {16, "AD06"},
            {32, "AD07"},
            {34, "AD08"},
            {31, "AD09"},
            {35, "AD10"},
            {6, "AB01"},
            {7, "AB02"},
            {8, "AB03"},
            {9, "AB04"},
            {11, "AB05"},
            {45, "AB06"},
            {46, "AB07"},
            // digits and punctuation
            {18, "AE01"},
            {19, "AE02"},
            {20, "AE03"},
            {21, "AE04"},
            {23, "AE05"},
            {22, "AE06"},
            {26, "AE07"},
            {28, "AE08"},
            {25, "AE09"},
            {29, "AE10"},
            {27, "AE11"},
            {24, "AE12"},
            {33, "AD11"},
            {30, "AD12"},
            {41, "AC10"},
            {39, "AC11"},
            {50, "TLDE"},
            {42, "BKSL"},
            {43, "AB08"},
            {47, "AB09"},
            {44, "AB10"},
            // the rest of the typing keys
            {49, "SPCE"},
            {36, "RTRN"},
            {48, "TAB"},
            {51, "BKSP"},
            {53, "ESC"},
            {76, "KPEN"},
        };
        Tables out;
        for (const auto &[code, name] : rows) {
            // emplace keeps the first entry for a key it already has. Codes and names must
            // therefore each be unique in the rows: a second row with code 61 would leave 61
            // giving "RALT", while its new name would still lead to 61, and the two directions
            // would disagree.
            out.byCode.emplace(code, QByteArray(name));
            out.byName.emplace(QByteArray(name), code);
        }
        return out;
    }();
    return built;
}

} // namespace

std::optional<QByteArray> xkbName(quint16 keyCode)
{
    const auto found = tables().byCode.find(keyCode);
    // Absence needs its own value because 0 is a real code here: 0 gives "AC01", while 10, which
    // has no row, gives none.
    if (found == tables().byCode.end())
        return std::nullopt;
    return found->second;
}

std::optional<quint16> keyCode(const QByteArray &name)
{
    // The match is exact, letter case included: "RALT" gives 61, "ralt" gives none. Names shorter
    // than four letters are stored without padding, so "UP" must be passed as just those two
    // letters.
    const auto found = tables().byName.find(name);
    if (found == tables().byName.end())
        return std::nullopt;
    return found->second;
}

} // namespace quillstead::KeyCodeNames
