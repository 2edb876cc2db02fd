/*
 * Runs aboutText() over a table of addresses and checks the markup it returns: only a web address
 * with a host becomes an anchor.
 */
#include <gtest/gtest.h>

#include <QUrl>

#include "app/application.h"

namespace {

struct AboutLinkCase {
    const char* name;
    const char* address;
    const char* link;  // the expected anchor, empty when none may appear
};

TEST(AboutText, LinksOnlyAWebAddressAndShowsItsHost)
{
    const AboutLinkCase cases[] = {
        {"https", "https://www.teskrivare.org", "<a href=\"https://www.teskrivare.org\">www.teskrivare.org</a>"},
        {"http with path", "http://example.net/about?a=1&b=2",
         "<a href=\"http://example.net/about?a=1&amp;b=2\">example.net</a>"},
        {"script", "javascript:alert(1)", ""},
        {"local file", "file:///etc/passwd", ""},
        {"no host", "https:", ""},
        {"empty", "", ""},
    };
    for (const AboutLinkCase& c : cases) {
        SCOPED_TRACE(c.name);
        const QString text = tesk::aboutText(QUrl(QString::fromUtf8(c.address)));
        EXPECT_TRUE(text.startsWith(QStringLiteral("<b>Tesk Rivare</b> v1.4.25<br>"))) << text.toStdString();
        // A refused address may leave no anchor anywhere in the text, while an accepted one must
        // close it. The anchor shows the host alone; path and query stay in the href, with the
        // ampersand escaped.
        if (*c.link == '\0')
            EXPECT_FALSE(text.contains(QStringLiteral("<a "))) << text.toStdString();
        else
            EXPECT_TRUE(text.endsWith(QString::fromUtf8(c.link))) << text.toStdString();
    }
}

}
