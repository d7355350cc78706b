#pragma once

#include "platform/DottedVersion.h"

#include <QByteArray>

#include <optional>

// Reading an update feed: an RSS 2.0 document, <rss><channel> with one <item> per
// release. An item's version is the text of its first child element named
// "shortVersionString", else of its first child named "version", else the attribute
// of that name on its <enclosure> (namespace prefixes are ignored, so the usual
// appcast extensions read as they are). Items without a dotted version are passed
// over; nothing of an item is ever fetched.
namespace nuvora::AppcastFeed {

// The highest version among the items; none when the channel has no item. Throws
// NuvoraError::invalidData when the document is not such a feed, or when items are
// there but none names a version.
std::optional<DottedVersion> newestVersion(const QByteArray &feed);

} // namespace nuvora::AppcastFeed
