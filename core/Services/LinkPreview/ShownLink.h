#pragma once

#include <QString>
#include <QUrl>

namespace quillstead::ShownLink {

// A link as a view shows it: without the query items that only track who followed it (utm_*,
// fbclid, gclid, mc_eid…). What is opened or copied stays the whole link.
QString withoutTracking(const QUrl &url);

} // namespace quillstead::ShownLink
