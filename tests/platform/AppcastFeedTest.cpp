/*
 * Runs small XML documents through AppcastFeed::newestVersion and checks which of three outcomes
 * each one has: a version, an empty optional or a NuvoraError. A single test body serves the whole
 * table, and the row decides its path: invalid is looked at first, then a null newest, and only
 * then is the version's text compared. A feed without items is a normal empty answer, while items
 * that all lack a usable version make the feed invalid.
 */
#include "core/NuvoraError.h"
#include "platform/AppcastFeed.h"
#include "support/CaseName.h"

#include <gtest/gtest.h>

using namespace nuvora;

namespace {

struct FeedCase {
    const char *name;
    const char *feed;
    const char16_t *newest; // null: no item
    bool invalid = false;
};

// gtest finds this by argument-dependent lookup and prints the name on a failure; without it the
// message would show the struct's raw bytes.
void PrintTo(const FeedCase &c, std::ostream *os) { *os << c.name; }

class Feeds : public ::testing::TestWithParam<FeedCase> {};

TEST_P(Feeds, NameTheirHighestVersion)
{
    const FeedCase &c = GetParam();
    if (c.invalid) {
        EXPECT_THROW(AppcastFeed::newestVersion(c.feed), NuvoraError);
        return;
    }
    const std::optional<DottedVersion> newest = AppcastFeed::newestVersion(c.feed);
    if (!c.newest) {
        EXPECT_FALSE(newest);
        return;
    }
    // Stops the test here if no version was found, as the next line dereferences the optional.
    ASSERT_TRUE(newest);
    EXPECT_EQ(newest->text(), QString::fromUtf16(c.newest));
}

// A macro because the compiler joins adjacent string literals, and a constant could not be spliced
// in between them.
#define NS "xmlns:a=\"https://appcast.example/ns\""

// In HighestOfUnsortedItems 0.10.0 beats 0.9.0 because 10 is above 9, where comparing text would
// choose 0.9.0. In ShortVersionElementFirst the short version element wins over both the 57 and
// the enclosure's 9.9, and loses its surrounding blanks. ExpandingEntities nests five levels of
// sixteen, so the single reference to e would grow to 16 to the fifth power, 1,048,576 digits; the
// feed has to be refused.
INSTANTIATE_TEST_SUITE_P(Documents, Feeds, ::testing::Values(
    FeedCase{"VersionElement",
             "<rss version=\"2.0\"><channel><title>Nuvora</title>"
             "<item><title>0.2.0</title><version>0.2.0</version></item></channel></rss>",
             u"0.2.0"},
    FeedCase{"EnclosureAttributesWithPrefix",
             "<?xml version=\"1.0\" encoding=\"utf-8\"?><rss version=\"2.0\" " NS "><channel>"
             "<item><enclosure url=\"https://dl.example/n.tar\" a:version=\"57\" a:shortVersionString=\"0.3.1\"/>"
             "</item></channel></rss>",
             u"0.3.1"},
    FeedCase{"ShortVersionElementFirst",
             "<rss " NS "><channel><item><a:version>57</a:version><a:shortVersionString> 0.4 </a:shortVersionString>"
             "<enclosure a:shortVersionString=\"9.9\"/></item></channel></rss>",
             u"0.4"},
    FeedCase{"HighestOfUnsortedItems",
             "<rss><channel><item><version>0.9.0</version></item><item><version>0.10.0</version></item>"
             "<item><version>0.2.0</version></item></channel></rss>",
             u"0.10.0"},
    FeedCase{"ItemsWithoutDottedVersionPassedOver",
             "<rss><channel><item><version>1.0-beta</version></item><item><title>news</title></item>"
             "<item><version>0.5</version></item></channel></rss>",
             u"0.5"},
    FeedCase{"ItemsOutsideTheChannelIgnored",
             "<rss><item><version>9.0</version></item><channel><item><version>0.5</version></item></channel>"
             "<channel2><item><version>8.0</version></item></channel2></rss>",
             u"0.5"},
    FeedCase{"NoItem", "<rss><channel><title>Nuvora</title></channel></rss>", nullptr},
    FeedCase{"ItemsButNoVersion", "<rss><channel><item><title>0.2.0</title></item></channel></rss>", nullptr,
             true},
    FeedCase{"NotXml", "{\"version\":\"9.0\"}", nullptr, true},
    FeedCase{"Empty", "", nullptr, true},
    FeedCase{"HtmlPage", "<html><body><item><version>9.0</version></item></body></html>", nullptr, true},
    FeedCase{"AtomFeed", "<feed xmlns=\"http://www.w3.org/2005/Atom\"><entry><version>9.0</version></entry></feed>",
             nullptr, true},
    FeedCase{"Truncated", "<rss><channel><item><version>0.2.0</version></item>", nullptr, true},
    FeedCase{"TrailingGarbage", "<rss><channel><item><version>0.2.0</version></item></channel></rss><rss/>",
             nullptr, true},
    FeedCase{"MarkupInsideVersion",
             "<rss><channel><item><version>0.<b>2</b></version></item></channel></rss>", nullptr, true},
    FeedCase{"ExpandingEntities",
             "<?xml version=\"1.0\"?><!DOCTYPE rss [<!ENTITY a \"1111111111111111\">"
             "<!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\">"
             "<!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;\">"
             "<!ENTITY d \"&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;\">"
             "<!ENTITY e \"&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;\">]>"
             "<rss><channel><item><version>&e;</version></item></channel></rss>",
             nullptr, true}),
    nuvora::test::CaseName{});

} // namespace
