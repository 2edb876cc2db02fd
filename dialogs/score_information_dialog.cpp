/*
 * Edits a song's descriptive texts, notice, lyrics and page setup on three tabs. The editors are
 * filled from songCopy, and submit builds a new song from that copy and the editors' contents,
 * checking the texts on the way. Only when every check has passed does it replace result and
 * close; after Cancel or a refused OK, result still holds the song as it was. Texts are checked
 * only if they differ from the stored ones, so old content cannot block an unrelated edit.
 */
#include "dialogs/score_information_dialog.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <exception>

#include "dialogs/gp5_text.h"
#include "dialogs/page_setup_editor.h"
#include "model/assets_directory.h"
#include "model/song_fields.h"
#include "model/song_notice.h"
#include "view/document_lookup.h"

using tesk::Json;

namespace {

using tesk::lookup::memberValue;

// A value of another type reads as empty text, so a malformed song still opens.
QString informationText(const Json& object, const char* key)
{
    const Json& value = memberValue(object, key);
    return value.is_string() ? QString::fromStdString(value.get<std::string>()) : QString();
}

// Only integers count: a value stored as 2.0 is a floating-point number and gives the fallback.
long long informationInteger(const Json& object, const char* key, long long fallback)
{
    const Json& value = memberValue(object, key);
    return value.is_number_integer() ? value.get<long long>() : fallback;
}

// Lyric line i of the song, or null when the song has none there.
const Json& lyricLine(const Json& song, int i)
{
    // Static, because the function returns a reference that must outlive the call.
    static const Json none;
    const Json& lines = memberValue(memberValue(song, "lyrics"), "lines");
    // i must not be negative; the callers pass 0 to 4. A song may hold fewer lines than the dialog
    // shows.
    if (!lines.is_array() || i >= static_cast<int>(lines.size()))
        return none;
    return lines[static_cast<std::size_t>(i)];
}

// The pairs go first. In the other order "a\r\nb" would become "a\n\nb", with a line too many.
QString normalisedLineEnds(QString text)
{
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text;
}

// The size is passed along because a string_view need not end in a zero byte.
QString keyOf(std::string_view key)
{
    return QString::fromLatin1(key.data(), static_cast<qsizetype>(key.size()));
}

}

// The editor has no parent yet; the caller must put it into a layout or give it one, or it is
// never deleted.
QPlainTextEdit* makeNoticeEditor(const QString& text, const QString& objectName)
{
    auto* editor = new QPlainTextEdit(text);
    editor->setObjectName(objectName);
    editor->setMinimumHeight(110);
    editor->setFrameShape(QFrame::Box);
    editor->setFrameShadow(QFrame::Plain);
    editor->setLineWidth(1);
    editor->setStyleSheet(QStringLiteral("QPlainTextEdit { border: 1px solid palette(mid); border-radius: 0px; "
                                         "background: palette(base); color: palette(text); }"));
    return editor;
}

ScoreInformationDialog::ScoreInformationDialog(const Json& song, const Json& factorySong, const QString& settingsPath,
                                               QWidget* parent)
    : QDialog(parent)
    , result(song)
    , songCopy(song)
    , assetsFolder(tesk::assetsDirectoryFor(QCoreApplication::applicationDirPath(), true))
{
    setObjectName(QStringLiteral("ScoreInformationDialog"));
    setWindowTitle(QStringLiteral("Score Information"));
    resize(820, 900);
    auto* layout = new QVBoxLayout(this);
    tabWidget = new QTabWidget;
    tabWidget->setObjectName(QStringLiteral("InformationTabs"));
    layout->addWidget(tabWidget);
    // The order of the tabs matters: submit goes back to this one as index 0 and to the lyrics as
    // index 1.
    buildInformationTab();
    buildLyricsTab();

    editor = new PageSetupEditor(memberValue(songCopy, "pageSetup"), settingsPath,
                                 memberValue(factorySong, "pageSetup"));
    pageSetupScroll = new QScrollArea;
    pageSetupScroll->setObjectName(QStringLiteral("PageSetupTab"));
    pageSetupScroll->setFrameShape(QFrame::NoFrame);
    pageSetupScroll->setWidgetResizable(true);
    // The scroll area takes ownership of the editor, and the tab widget takes the scroll area.
    pageSetupScroll->setWidget(editor);
    tabWidget->addTab(pageSetupScroll, QStringLiteral("Page Setup"));

    statusLabel = new QLabel;
    statusLabel->setObjectName(QStringLiteral("InformationStatus"));
    statusLabel->setStyleSheet(QStringLiteral("color: #c43a3a"));
    statusLabel->setWordWrap(true);
    // Messages may quote what the user typed; as plain text, characters such as < are shown and
    // not read as markup.
    statusLabel->setTextFormat(Qt::PlainText);
    layout->addWidget(statusLabel);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    buttons->button(QDialogButtonBox::Ok)->setIcon(QIcon(assetsFolder + QStringLiteral("icons/OK.png")));
    buttons->button(QDialogButtonBox::Cancel)->setIcon(QIcon(assetsFolder + QStringLiteral("icons/Cancel.png")));
    layout->addWidget(buttons);
    QObject::connect(buttons, &QDialogButtonBox::rejected, this, [this] { reject(); });
    // OK leads to submit, not straight to accept, so that a failed check can keep the dialog open.
    QObject::connect(buttons, &QDialogButtonBox::accepted, this, [this] { submit(); });
}

ScoreInformationDialog::~ScoreInformationDialog() = default;

void ScoreInformationDialog::buildInformationTab()
{
    auto* page = new QWidget;
    auto* form = new QFormLayout(page);
    form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    // fields and labels are parallel arrays: entry i of one belongs to entry i of the other. Each
    // editor is stored under its field's key, by which submit finds it again.
    for (std::size_t i = 0; i < tesk::information::fields.size(); ++i) {
        const QString key = keyOf(tesk::information::fields[i]);
        auto* field = new QLineEdit(informationText(songCopy, key.toLatin1().constData()));
        field->setObjectName(QStringLiteral("Info_") + key);
        fieldEditors.insert(key, field);
        form->addRow(keyOf(tesk::information::labels[i]), field);
    }
    // The notice goes through noticeText and setNotice rather than the plain field loop, and
    // submit uses the same pair to compare and store it.
    noticeEditor = makeNoticeEditor(tesk::information::noticeText(songCopy), QStringLiteral("Info_notice"));
    form->addRow(QStringLiteral("Notice"), noticeEditor);
    tabWidget->addTab(page, QStringLiteral("Score Information"));
}

void ScoreInformationDialog::buildLyricsTab()
{
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    auto* trackRow = new QHBoxLayout;
    trackRow->addWidget(new QLabel(QStringLiteral("Apply on Track")));
    lyricsTrack = new QComboBox;
    lyricsTrack->setObjectName(QStringLiteral("LyricsTrack"));
    trackRow->addWidget(lyricsTrack, 1);
    layout->addLayout(trackRow);
    // Each entry carries the number to store, 0 for none. submit reads that number and not the
    // row, so extra rows do no harm.
    lyricsTrack->addItem(QStringLiteral("None"), 0);
    const Json& tracks = memberValue(songCopy, "tracks");
    if (tracks.is_array())
        for (std::size_t i = 0; i < tracks.size(); ++i) {
            // A track without a number counts by its place: the third one gets 3.
            const long long number = informationInteger(tracks[i], "number", static_cast<long long>(i) + 1);
            lyricsTrack->addItem(QString::number(number) + QStringLiteral(" — ") + informationText(tracks[i], "name"),
                                 number);
        }
    const long long choice = informationInteger(memberValue(songCopy, "lyrics"), "trackChoice", 0);
    const int found = lyricsTrack->findData(choice);
    if (found >= 0) {
        lyricsTrack->setCurrentIndex(found);
    } else {
        // A choice that matches no track is kept as an entry of its own. A stored 7 in a song of
        // four tracks shows as "Track 7 (unavailable)", and OK writes 7 back instead of quietly
        // changing it to none.
        lyricsTrack->addItem(QStringLiteral("Track %1 (unavailable)").arg(choice), choice);
        lyricsTrack->setCurrentIndex(lyricsTrack->count() - 1);
    }

    auto* lines = new QTabWidget;
    for (int n = 1; n <= 5; ++n) {
        // For a line the song lacks this is null, and the fallbacks below give start bar 1 and an
        // empty text.
        const Json& line = lyricLine(songCopy, n - 1);
        auto* linePage = new QWidget;
        auto* lineLayout = new QVBoxLayout(linePage);
        auto* row = new QHBoxLayout;
        row->addWidget(new QLabel(QStringLiteral("Start from Bar")));
        auto* start = new QSpinBox;
        start->setObjectName(QStringLiteral("LyricsStart_%1").arg(n));
        start->setRange(0, 1'000'000);
        // Clamped while still a long long, then narrowed: 5'000'000'000 becomes 1'000'000 and -3
        // becomes 0, both within the spin box's range.
        start->setValue(static_cast<int>(std::clamp<long long>(informationInteger(line, "startingMeasure", 1), 0, 1'000'000)));
        row->addWidget(start);
        row->addStretch();
        auto* editorOfLine = new QPlainTextEdit(informationText(line, "lyrics"));
        editorOfLine->setObjectName(QStringLiteral("LyricsLine_%1").arg(n));
        for (const char* action : {"Cut", "Copy", "Paste"}) {
            auto* button = new QToolButton;
            button->setText(QLatin1String(action));
            button->setIcon(QIcon(assetsFolder + QStringLiteral("icons/Edit_") + QLatin1String(action) + QStringLiteral(".png")));
            const QString which = QLatin1String(action);
            // With the text editor as context, the connection ends when the editor is deleted, so
            // the captured pointer is not used after that.
            QObject::connect(button, &QToolButton::clicked, editorOfLine, [editorOfLine, which] {
                if (which == QLatin1String("Cut"))
                    editorOfLine->cut();
                else if (which == QLatin1String("Copy"))
                    editorOfLine->copy();
                else
                    editorOfLine->paste();
            });
            row->addWidget(button);
        }
        lineLayout->addLayout(row);
        lineLayout->addWidget(editorOfLine);
        lines->addTab(linePage, QStringLiteral("Line %1").arg(n));
        // Both lists grow in line order, and submit relies on entry i belonging to lyric line i.
        startBars << start;
        lyricEditors << editorOfLine;
    }
    layout->addWidget(lines);
    auto* help = new QLabel(QStringLiteral(
        "Spaces and hyphens advance to the next sung beat. Use + to join words on one beat, and [brackets] for comments."));
    help->setWordWrap(true);
    layout->addWidget(help);
    tabWidget->addTab(page, QStringLiteral("Lyrics"));
}

// All changes go into the local r, so each early return drops them and leaves result alone. The
// page setup is checked first, then the fields, the notice and the lyrics; the first problem found
// brings its tab forward.
void ScoreInformationDialog::submit()
{
    // No exception may leave the button's handler: a failure shows here and the dialog stays open.
    try {
        // Removes the message of an earlier attempt, which may no longer apply.
        statusLabel->clear();
        if (!editor->validate()) {
            tabWidget->setCurrentWidget(pageSetupScroll);
            return;
        }
        const QString pageProblem = editor->unsavableText();
        if (!pageProblem.isEmpty()) {
            tabWidget->setCurrentWidget(pageSetupScroll);
            editor->showStatus(pageProblem);
            return;
        }
        Json r = songCopy;
        for (std::size_t i = 0; i < tesk::information::fields.size(); ++i) {
            const QString key = keyOf(tesk::information::fields[i]);
            const QString text = fieldEditors.value(key)->text();
            // Compared with what the editor was filled with, so only an edited field is checked.
            if (text != informationText(songCopy, key.toLatin1().constData())) {
                const QString problem =
                    tesk::dialogs::gp5TextProblem(keyOf(tesk::information::labels[i]), text, true);
                if (!problem.isEmpty()) {
                    tabWidget->setCurrentIndex(0);
                    statusLabel->setText(problem);
                    return;
                }
            }
            // Written even when unchanged, so a field that was missing or not a string is stored
            // as text from now on.
            r[key.toStdString()] = text.toStdString();
        }
        const QString notice = noticeEditor->toPlainText();
        if (notice != tesk::information::noticeText(songCopy))
            for (const QString& line : notice.split(QLatin1Char('\n'))) {
                const QString problem = tesk::dialogs::gp5TextProblem(QStringLiteral("Notice"), line, true);
                if (!problem.isEmpty()) {
                    tabWidget->setCurrentIndex(0);
                    statusLabel->setText(problem);
                    return;
                }
            }
        tesk::information::setNotice(r, notice);
        // The [] operator adds a missing member as null, so this one test covers both a song
        // without lyrics and one with a malformed entry. The same holds for "lines" below.
        if (!r["lyrics"].is_object())
            r["lyrics"] = Json{{"$type", "Lyrics"}};
        Json& lyrics = r["lyrics"];
        lyrics["trackChoice"] = lyricsTrack->currentData().toLongLong();
        if (!lyrics["lines"].is_array())
            lyrics["lines"] = Json::array();
        // A song with two lines gets three empty ones, so the loop can index all five. Lines past
        // the fifth are kept as they are.
        while (lyrics["lines"].size() < 5)
            lyrics["lines"].push_back(Json{{"$type", "LyricLine"}, {"startingMeasure", 1}, {"lyrics", ""}});
        for (int i = 0; i < 5; ++i) {
            Json& line = lyrics["lines"][static_cast<std::size_t>(i)];
            // An entry that is not an object cannot take named members, so it is replaced.
            if (!line.is_object())
                line = Json{{"$type", "LyricLine"}};
            line["startingMeasure"] = startBars[i]->value();
            const QString text = lyricEditors[i]->toPlainText();
            // An untouched line keeps its stored form, carriage returns included.
            if (text != normalisedLineEnds(informationText(lyricLine(songCopy, i), "lyrics"))) {
                const QString problem = tesk::dialogs::gp5TextProblem(QStringLiteral("Lyrics line %1").arg(i + 1), text, false);
                if (!problem.isEmpty()) {
                    tabWidget->setCurrentIndex(1);
                    statusLabel->setText(problem);
                    return;
                }
                line["lyrics"] = text.toStdString();
            }
        }
        r["pageSetup"] = editor->result();
        // Assigned before accept, so whoever reacts to the dialog closing already finds the new
        // song in result.
        result = std::move(r);
        accept();
    } catch (const std::exception& error) {
        // The unfinished r is gone by now and result is unchanged, so the user can correct the
        // input and press OK again.
        statusLabel->setText(QString::fromUtf8(error.what()));
    }
}
