// The README against the menus the window builds from assets/ui.json: every menu it groups the program by is a
// menu of the menu bar, and every menu path it writes with "▸" leads to entries that are there, so that a
// newcomer who follows the README finds what it names.
#include <gtest/gtest.h>

#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <QRegularExpression>
#include <QStringList>
#include <QTemporaryDir>

#include <vector>

#include "tests/window/test_window.h"

namespace {

struct MenuEntry {
    QString label;
    std::vector<MenuEntry> children;
};

// An entry's text as a reader names it: without its mnemonic and the dots of a command that asks for more.
QString readerLabel(QString text)
{
    text.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    text.remove(QLatin1Char('&'));
    text.replace(QStringLiteral("\x01"), QStringLiteral("&"));
    text = text.trimmed();
    for (const QString& dots : {QStringLiteral("..."), QStringLiteral("\u2026")})
        if (text.endsWith(dots))
            text.chop(dots.size());
    return text.trimmed();
}

MenuEntry entriesOf(const QString& label, const QList<QAction*>& actions)
{
    MenuEntry entry{readerLabel(label), {}};
    for (QAction* action : actions) {
        if (action->isSeparator() || !action->isVisible())
            continue;
        if (action->menu() != nullptr)
            entry.children.push_back(entriesOf(action->menu()->title(), action->menu()->actions()));
        else
            entry.children.push_back(MenuEntry{readerLabel(action->text()), {}});
    }
    return entry;
}

const MenuEntry* childNamed(const MenuEntry& parent, const QString& label)
{
    for (const MenuEntry& child : parent.children)
        if (child.label == label)
            return &child;
    return nullptr;
}

// The child whose label the text starts with, whole words only, the longest one; its length in `length`.
const MenuEntry* childStarting(const MenuEntry& parent, const QString& text, qsizetype& length)
{
    const MenuEntry* best = nullptr;
    for (const MenuEntry& child : parent.children) {
        if (child.label.isEmpty() || !text.startsWith(child.label))
            continue;
        if (text.size() > child.label.size() && text[child.label.size()].isLetterOrNumber())
            continue;
        if (best == nullptr || child.label.size() > best->label.size())
            best = &child;
    }
    length = best != nullptr ? best->label.size() : 0;
    return best;
}

// Where a path written before "▸" starts: the menu named by the last words before it, a menu of the menu bar or
// of the menu the README's section is about.
const MenuEntry* pathStart(const MenuEntry& bar, const MenuEntry* section, const QString& before)
{
    static const QRegularExpression outer(QStringLiteral("^[^\\w]+|[^\\w]+$"));
    QStringList words = before.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    for (QString& word : words)
        word.remove(outer);
    for (qsizetype count = std::min<qsizetype>(4, words.size()); count > 0; --count) {
        const QString name = words.mid(words.size() - count).join(QLatin1Char(' '));
        if (const MenuEntry* top = childNamed(bar, name))
            return top;
        if (section != nullptr)
            if (const MenuEntry* inside = childNamed(*section, name))
                return inside;
    }
    return nullptr;
}

struct ReadmeCheck {
    int headings = 0;
    int paths = 0;
    QStringList faults;
};

const QString arrow = QStringLiteral(" \u25b8 ");

// Follows one path from `start` through the text after its first arrow; returns where the path's text ends.
qsizetype followPath(const MenuEntry& start, const QString& line, qsizetype at, const QString& shown, ReadmeCheck& check)
{
    static const QRegularExpression separator(QStringLiteral("^(, and |, or |, | and | or )"));
    const MenuEntry* menu = &start;
    QString written = start.label;
    qsizetype length = 0;
    for (;;) {
        at += arrow.size();
        const MenuEntry* entry = childStarting(*menu, line.mid(at), length);
        if (entry == nullptr) {
            check.faults << QStringLiteral("%1: \"%2 \u25b8 %3\" is not in the menus")
                                .arg(shown, written, line.mid(at).section(QLatin1Char(' '), 0, 2));
            return at;
        }
        written += arrow + entry->label;
        at += length;
        if (!line.mid(at).startsWith(arrow))
            break;
        menu = entry;
    }
    // A list of entries of the same menu: "A ▸ B, C and D". An item that starts in lower case is prose.
    for (QRegularExpressionMatch match = separator.match(line.mid(at)); match.hasMatch();
         match = separator.match(line.mid(at))) {
        const QString rest = line.mid(at + match.capturedLength());
        if (rest.isEmpty() || !rest[0].isUpper())
            break;
        if (childStarting(*menu, rest, length) == nullptr) {
            check.faults << QStringLiteral("%1: \"%2\" lists \"%3\", which that menu does not hold")
                                .arg(shown, written, rest.section(QLatin1Char(' '), 0, 2));
            break;
        }
        at += match.capturedLength() + length;
    }
    ++check.paths;
    return at;
}

ReadmeCheck checkReadme(const QString& readme, const MenuEntry& bar)
{
    ReadmeCheck check;
    static const QRegularExpression heading(QStringLiteral("^\\*\\*([^*]+)\\*\\*$"));
    const MenuEntry* section = nullptr;
    const QStringList lines = readme.split(QLatin1Char('\n'));
    for (qsizetype number = 0; number < lines.size(); ++number) {
        const QString& line = lines[number];
        const QString shown = QStringLiteral("README line %1").arg(number + 1);
        if (line.startsWith(QLatin1String("#"))) {
            section = nullptr;
            continue;
        }
        if (const QRegularExpressionMatch match = heading.match(line); match.hasMatch()) {
            ++check.headings;
            section = childNamed(bar, match.captured(1).trimmed());
            if (section == nullptr)
                check.faults << QStringLiteral("%1: no menu \"%2\" on the menu bar").arg(shown, match.captured(1));
            continue;
        }
        for (qsizetype at = line.indexOf(arrow); at >= 0; at = line.indexOf(arrow, at)) {
            const MenuEntry* start = pathStart(bar, section, line.left(at));
            if (start == nullptr) {
                check.faults << QStringLiteral("%1: no menu named before \"\u25b8\" in \"%2\"").arg(shown, line.left(at).right(30));
                at += arrow.size();
                continue;
            }
            at = followPath(*start, line, at, shown, check);
        }
    }
    return check;
}

MenuEntry menuBarOf(const MainWindow& window)
{
    return entriesOf(QString(), window.menuBar()->actions());
}

QString readmeText()
{
    QFile file(QStringLiteral(TESK_TEST_DATA "/../../README.md"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}

TEST(ReadmeMenus, EveryMenuAndMenuPathTheReadmeNamesIsInTheBuiltMenus)
{
    QTemporaryDir folder;
    const auto window = tesk::testing::testWindow(folder);
    const QString readme = readmeText();
    ASSERT_FALSE(readme.isEmpty()) << "README.md beside the tests' data not found";
    const ReadmeCheck check = checkReadme(readme, menuBarOf(*window));
    EXPECT_TRUE(check.faults.isEmpty()) << check.faults.join(QLatin1Char('\n')).toStdString();
    // The README groups what the program does by its nine menus and names its submenus by path.
    EXPECT_GE(check.headings, 9);
    EXPECT_GE(check.paths, 7);
}

// The check itself, on a README of our own against the same menus: it finds what is wrong.
TEST(ReadmeMenus, TheCheckFindsMenusAndPathsThatAreNotThere)
{
    QTemporaryDir folder;
    const auto window = tesk::testing::testWindow(folder);
    const MenuEntry bar = menuBarOf(*window);
    const struct {
        const char* name;
        const char* text;
        int faults;
    } cases[] = {
        {"paths that exist", "**File**\n- Import \u25b8 MIDI File: reads it\n- Export \u25b8 MIDI File, PDF and PNG Images, then\n"
                             "- themes on a page of File \u25b8 Settings\n",
         0},
        {"a heading that is no menu", "**Zoom**\n", 1},
        {"an entry the menu lacks", "**View**\n- Layout \u25b8 Zoom, light and dark themes\n", 1},
        {"a list item the menu lacks", "- View \u25b8 Multitrack, Zoom and Themes\n", 1},
        {"a path from no menu", "- Colours \u25b8 Dark\n", 1},
        {"prose after a list", "- Sound \u25b8 Loop, which plays\n", 0},
    };
    for (const auto& c : cases) {
        const ReadmeCheck check = checkReadme(QString::fromUtf8(c.text), bar);
        EXPECT_EQ(check.faults.size(), c.faults) << c.name << ": " << check.faults.join(QLatin1Char('\n')).toStdString();
    }
}

}
