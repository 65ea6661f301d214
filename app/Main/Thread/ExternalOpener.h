#pragma once

#include <QUrl>

namespace quillstead {

// Hands links and files to the desktop's default applications. Tests install a recording one
// through SharedInstance<ExternalOpener>::ScopedOverride.
class ExternalOpener
{
public:
    virtual ~ExternalOpener() = default;
    virtual bool open(const QUrl &url);

    static ExternalOpener &shared();

    // Only http and https links leave the application; any other scheme does nothing.
    static bool isWebLink(const QUrl &url);
    static bool openWebLink(const QUrl &url);
    static bool openFile(const QString &path);
};

} // namespace quillstead
