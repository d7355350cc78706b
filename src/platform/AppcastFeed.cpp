/*
 * Walks an RSS document once, front to back, and returns the highest version its items name.
 * newestVersion() steps through the channels and their items and hands the reader to itemVersion()
 * for each item. Both share the one reader, so every element entered has to be read to its end tag
 * before the next step.
 */
#include "platform/AppcastFeed.h"

#include "core/NuvoraError.h"

#include <QXmlStreamReader>

using namespace Qt::StringLiterals;

namespace nuvora::AppcastFeed {

namespace {

// The version an item names, if any; the reader ends on the item's end tag.
std::optional<DottedVersion> itemVersion(QXmlStreamReader &xml)
{
    std::optional<QString> shortVersionElement;
    std::optional<QString> versionElement;
    std::optional<QString> shortVersionAttribute;
    std::optional<QString> versionAttribute;
    bool sawEnclosure = false;
    while (xml.readNextStartElement()) {
        const QStringView name = xml.name();
        // The name is compared without its prefix, and the first element of a name wins; a
        // repeated one falls through to the last branch and is skipped.
        if (name == "shortVersionString"_L1 && !shortVersionElement) {
            // A child element inside this text raises a reader error, which makes newestVersion()
            // reject the whole feed.
            shortVersionElement = xml.readElementText();
        } else if (name == "version"_L1 && !versionElement) {
            versionElement = xml.readElementText();
        } else {
            if (name == "enclosure"_L1 && !sawEnclosure) {
                sawEnclosure = true;
                for (const QXmlStreamAttribute &attribute : xml.attributes()) {
                    if (attribute.name() == "shortVersionString"_L1 && !shortVersionAttribute)
                        shortVersionAttribute = attribute.value().toString();
                    else if (attribute.name() == "version"_L1 && !versionAttribute)
                        versionAttribute = attribute.value().toString();
                }
            }
            xml.skipCurrentElement();
        }
    }
    for (const std::optional<QString> &text :
         {shortVersionElement, versionElement, shortVersionAttribute, versionAttribute}) {
        // The first text present decides even when it does not parse: "beta" as the short version
        // and "1.2" as the version give none.
        if (text)
            return DottedVersion::parse(*text);
    }
    return std::nullopt;
}

bool isRss(const QXmlStreamReader &xml, QLatin1StringView name)
{
    // Here, unlike in itemVersion(), the namespace counts: an "item" from an extension's namespace
    // is not a release.
    return xml.name() == name && xml.namespaceUri().isEmpty();
}

} // namespace

std::optional<DottedVersion> newestVersion(const QByteArray &feed)
{
    QXmlStreamReader xml(feed);
    if (!xml.readNextStartElement() || !isRss(xml, "rss"_L1))
        throw NuvoraError::invalidData();

    int items = 0;
    std::optional<DottedVersion> newest;
    while (xml.readNextStartElement()) {
        if (!isRss(xml, "channel"_L1)) {
            xml.skipCurrentElement();
            continue;
        }
        while (xml.readNextStartElement()) {
            if (!isRss(xml, "item"_L1)) {
                xml.skipCurrentElement();
                continue;
            }
            ++items;
            const std::optional<DottedVersion> version = itemVersion(xml);
            // Of equal versions the first stays: "1.2" followed by "1.2.0" returns the text "1.2".
            if (version && (!newest || *version > *newest))
                newest = version;
        }
    }
    // The rest of the document must be well-formed too.
    while (!xml.atEnd() && !xml.hasError())
        xml.readNext();
    // The loops above also stop on a reader error, so it is checked here, and a version found
    // before the broken spot is dropped.
    if (xml.hasError() || (items > 0 && !newest))
        throw NuvoraError::invalidData();
    return newest;
}

} // namespace nuvora::AppcastFeed
