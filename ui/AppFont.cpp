#include "ui/DesignTokens.h"

#include <QFile>
#include <QFontDatabase>

#include <array>

namespace quillstead::AppFont {

namespace {

// The Debian packages' files that stand in for the application's own fonts, with the face each holds.
struct PackagedFile
{
    const char *path;
    const char *family;
    QFont::Weight weight;
};

constexpr std::array fontFiles{
    PackagedFile{"/usr/share/fonts/opentype/inter/Inter-Regular.otf", "Inter", QFont::Normal},
    PackagedFile{"/usr/share/fonts/opentype/inter/Inter-Medium.otf", "Inter", QFont::Medium},
    PackagedFile{"/usr/share/fonts/opentype/inter/Inter-SemiBold.otf", "Inter", QFont::DemiBold},
    PackagedFile{"/usr/share/fonts/truetype/jetbrains-mono/JetBrainsMono-Regular.ttf", "JetBrains Mono", QFont::Normal},
    PackagedFile{"/usr/share/fonts/truetype/jetbrains-mono/JetBrainsMono-Medium.ttf", "JetBrains Mono", QFont::Medium},
};

// The symbol font's file, registered so glyph views find it under its family name, even where the
// system lists the family: Debian lists its WOFF2 file too, which Qt may pick and FreeType then
// decompresses at every start.
constexpr char symbolFontFile[] = "/usr/share/fonts/truetype/material-design-icons-iconfont/MaterialIcons-Regular.ttf";

struct FaceFile
{
    const char *name;
    const char *family;
    QFont::Weight weight;
    bool italic;
};

constexpr std::array knownFaces{
    FaceFile{geistRegular, "Inter", QFont::Normal, false},
    FaceFile{geistMedium, "Inter", QFont::Medium, false},
    FaceFile{geistSemiBold, "Inter", QFont::DemiBold, false},
    FaceFile{geistMonoRegular, "JetBrains Mono", QFont::Normal, false},
    FaceFile{geistMonoMedium, "JetBrains Mono", QFont::Medium, false},
    FaceFile{instrumentSerifItalic, "Instrument Serif", QFont::Normal, true},
    FaceFile{instrumentSerifItalicPostScript, "InstrumentSerif", QFont::Normal, true},
};

const FaceFile &faceFile(const QString &face)
{
    for (const auto &candidate : knownFaces) {
        if (face == QLatin1StringView(candidate.name))
            return candidate;
    }
    return knownFaces.front();
}

// A family the database lacks has no styles. (QFontDatabase::hasFamily would first run the family
// through fontconfig's substitutions and list every family: a fifth of the start before the window.)
bool familyHasFace(const QString &family, QFont::Weight weight, bool italic)
{
    const QStringList styles = QFontDatabase::styles(family);
    for (const QString &style : styles) {
        if (QFontDatabase::weight(family, style) == int(weight) && QFontDatabase::italic(family, style) == italic)
            return true;
    }
    return false;
}

// A missing file is skipped: the system's fonts then stand in.
bool addFontFile(const char *path)
{
    const QString file = QString::fromLatin1(path);
    return QFile::exists(file) && QFontDatabase::addApplicationFont(file) >= 0;
}

QFont customFont(const FaceFile &face, qreal size)
{
    QFont font(QString::fromLatin1(face.family));
    font.setWeight(face.weight);
    font.setItalic(face.italic);
    font.setPointSizeF(qtPointSize(size));
    return font;
}

QFont systemFont(QFontDatabase::SystemFont kind, qreal size)
{
    // Made once: a font request then costs one copy and one size change.
    static const QFont general = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    static const QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    QFont font = kind == QFontDatabase::FixedFont ? fixed : general;
    font.setPointSizeF(qtPointSize(size));
    return font;
}

} // namespace

qreal qtPointSize(qreal size)
{
    return size * 72.0 / 96.0;
}

int registerFonts()
{
    static bool registered = false;
    if (registered)
        return 0;
    registered = true;
    int added = 0;
    for (const PackagedFile &packaged : fontFiles) {
        // Where the system's font configuration lists the packages' fonts, as Debian's does, parsing
        // the files again would only cost start-up time.
        if (familyHasFace(QString::fromLatin1(packaged.family), packaged.weight, false))
            continue;
        if (addFontFile(packaged.path))
            ++added;
    }
    return added;
}

void registerSymbolFont()
{
    [[maybe_unused]] static const bool registered = addFontFile(symbolFontFile);
}

const Faces &availableFaces()
{
    static const Faces faces = [] {
        Faces found;
        for (const auto &face : knownFaces) {
            if (familyHasFace(QString::fromLatin1(face.family), face.weight, face.italic))
                found.insert(QString::fromLatin1(face.name));
        }
        return found;
    }();
    return faces;
}

QString geistFace(QFont::Weight weight)
{
    switch (weight) {
    case QFont::Medium:
        return QString::fromLatin1(geistMedium);
    case QFont::DemiBold:
    case QFont::Bold:
        return QString::fromLatin1(geistSemiBold);
    default:
        return QString::fromLatin1(geistRegular);
    }
}

QFont geist(qreal size, QFont::Weight weight, const Faces &faces)
{
    const QString face = geistFace(weight);
    if (faces.contains(face))
        return customFont(faceFile(face), size);
    QFont font = systemFont(QFontDatabase::GeneralFont, size);
    font.setWeight(weight);
    return font;
}

QFont geistMono(qreal size, const Faces &faces)
{
    QFont font = faces.contains(QLatin1StringView(geistMonoRegular))
        ? customFont(faceFile(QString::fromLatin1(geistMonoRegular)), size)
        : systemFont(QFontDatabase::FixedFont, size);
    // The mono face has no key symbols (Caps Lock's ⇪): the text face draws them at the letters'
    // height, where the system's fallback drew a speck.
    if (faces.contains(QLatin1StringView(geistRegular)))
        font.setFamilies({font.family(), QString::fromLatin1(faceFile(QString::fromLatin1(geistRegular)).family)});
    return font;
}

QFont serif(qreal size, const Faces &faces)
{
    for (const char *name : {instrumentSerifItalic, instrumentSerifItalicPostScript}) {
        if (faces.contains(QLatin1StringView(name)))
            return customFont(faceFile(QString::fromLatin1(name)), size);
    }
    QFont font(QStringLiteral("serif"));
    font.setStyleHint(QFont::Serif);
    font.setItalic(true);
    font.setPointSizeF(qtPointSize(size));
    return font;
}

QFont system(qreal size, QFont::Weight weight)
{
    // The application's own text face: a Linux desktop's default (often DejaVu Sans) set these views
    // apart from every other one.
    return geist(size, weight);
}

QFont geist(qreal size, QFont::Weight weight)
{
    return geist(size, weight, availableFaces());
}

QFont geistMono(qreal size)
{
    return geistMono(size, availableFaces());
}

QFont serif(qreal size)
{
    return serif(size, availableFaces());
}

} // namespace quillstead::AppFont
