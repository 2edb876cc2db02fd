/*
 * Builds one import or export dialog for many file formats, with direction, format and file
 * extension all derived from the command's id. The constructor lays out the path row, the track
 * choice and the option rows that belong to the format. The path field is the centre of the later
 * flow: typing, setPath() and browse() all change its text, and that change alone decides whether
 * the OK button can be pressed. A format marked as unavailable still shows its options, but its OK
 * button stays disabled.
 */
#include "dialogs/format_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QHash>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>

namespace tesk::dialogs {

namespace {

// An empty current text leaves the first item selected, as addItems() does on an empty combo box.
QComboBox* formatCombo(const QStringList& items, const QString& current = QString())
{
    auto* combo = new QComboBox;
    combo->addItems(items);
    if (!current.isEmpty())
        combo->setCurrentText(current);
    return combo;
}

QSpinBox* formatSpin(const char* name, int low, int high, int value)
{
    auto* box = new QSpinBox;
    box->setObjectName(QLatin1String(name));
    // The range has to come first, because setValue() clamps to the range in force. A fresh
    // QSpinBox ends at 99, so a last bar of 120 set before the range would become 99.
    box->setRange(low, high);
    box->setValue(value);
    return box;
}

QCheckBox* formatCheck(const char* text)
{
    return new QCheckBox(QLatin1String(text));
}

}

// Looks up the extension, without its dot, for the format part of a command id. "MIDI" has no
// entry and gets "mid" from the fallback, as does any name the table does not know.
QString formatExtension(const QString& format)
{
    static const QHash<QString, QString> extensions{
        {QStringLiteral("ASCII"), QStringLiteral("txt")},   {QStringLiteral("MusicXML"), QStringLiteral("musicxml")},
        {QStringLiteral("WAVE"), QStringLiteral("wav")},    {QStringLiteral("PDF"), QStringLiteral("pdf")},
        {QStringLiteral("PNG"), QStringLiteral("png")},     {QStringLiteral("PTBFile"), QStringLiteral("ptb")},
        {QStringLiteral("TEFFile"), QStringLiteral("tef")}, {QStringLiteral("GP400"), QStringLiteral("gp4")}};
    return extensions.value(format, QStringLiteral("mid"));
}

FormatDialog::FormatDialog(QString commandId, QString actionText, const Json& song, int trackIndex, bool isAvailable,
                           QWidget* parent)
    : QDialog(parent)
    , importing(commandId.contains(QLatin1String("Import")))
    , available(isAvailable)
    , format(commandId.mid(commandId.lastIndexOf(QLatin1Char('_')) + 1))
    , extension(formatExtension(format))
{
    // The initialisers above take the format from what follows the last underscore: an id ending
    // in "_MIDI" gives "MIDI", and an id without an underscore is used whole, since -1 + 1 is 0.
    // The extension is computed from the member format, so format has to be declared before
    // extension in the class.
    setObjectName(commandId + QStringLiteral("Dialog"));
    // Menu texts mark their shortcut key with an ampersand, which a window title would show
    // literally.
    setWindowTitle(actionText.remove(QLatin1Char('&')));
    resize(580, 390);
    auto* layout = new QVBoxLayout(this);
    auto* pathRow = new QHBoxLayout;
    pathField = new QLineEdit;
    pathField->setObjectName(QStringLiteral("FormatPath"));
    pathField->setPlaceholderText(importing ? QStringLiteral("Select a file to import")
                                            : QStringLiteral("Choose an export destination"));
    auto* browseButton = new QPushButton(QStringLiteral("Browse"));
    browseButton->setObjectName(QStringLiteral("FormatBrowse"));
    pathRow->addWidget(pathField, 1);
    pathRow->addWidget(browseButton);
    layout->addLayout(pathRow);

    auto* form = new QFormLayout;
    trackBox = new QComboBox;
    trackBox->setObjectName(QStringLiteral("FormatTrack"));
    // The song may be null or lack tracks; the track box then simply stays empty.
    const auto tracks = song.is_object() ? song.find("tracks") : song.end();
    if (song.is_object() && tracks != song.end() && tracks->is_array())
        for (std::size_t i = 0; i < tracks->size(); ++i) {
            const Json& track = (*tracks)[i];
            // A track without a usable name still gets its numbered entry, so that the box index
            // stays equal to the track index.
            const auto name = track.is_object() ? track.find("name") : track.end();
            const QString text = track.is_object() && name != track.end() && name->is_string()
                                     ? QString::fromStdString(name->get<std::string>())
                                     : QString();
            trackBox->addItem(QStringLiteral("%1. ").arg(i + 1) + text);
        }
    // Comes after the items are added, because an index can be selected only once its item exists.
    trackBox->setCurrentIndex(trackIndex);
    form->addRow(QStringLiteral("Track"), trackBox);
    firstPage = formatSpin("FormatFirstPage", 1, 100000, 1);
    lastPage = formatSpin("FormatLastPage", 1, 100000, 1);
    resolution = formatCombo({QStringLiteral("100%"), QStringLiteral("150%"), QStringLiteral("200%"), QStringLiteral("300%")},
                             QStringLiteral("200%"));
    resolution->setObjectName(QStringLiteral("BitmapResolution"));
    const QStringList lengths{QStringLiteral("Half note"), QStringLiteral("Quarter note"), QStringLiteral("Eighth note"),
                              QStringLiteral("Sixteenth note")};
    // Each branch adds the rows of one format. MIDI gets its rows only for import, and a format
    // without a branch shows just the path and the track.
    if (format == QLatin1String("PNG")) {
        form->addRow(QStringLiteral("Resolution"), resolution);
        form->addRow(QStringLiteral("First page"), firstPage);
        form->addRow(QStringLiteral("Last page"), lastPage);
    } else if (format == QLatin1String("MIDI") && importing) {
        form->addRow(QStringLiteral("Mode"), formatCombo({QStringLiteral("Quick import"), QStringLiteral("Step by step")}));
        form->addRow(QStringLiteral("Chord position quantization"), formatCombo(lengths, QStringLiteral("Eighth note")));
        form->addRow(QStringLiteral("Note duration quantization"), formatCombo(lengths, QStringLiteral("Eighth note")));
        for (const char* text : {"Place out-of-tune notes", "Import lyrics as text", "Transpose down one octave",
                                 "Use two channels per track"})
            form->addRow(formatCheck(text));
    } else if (format == QLatin1String("ASCII")) {
        form->addRow(QStringLiteral("Note duration"),
                     formatCombo(QStringList{QStringLiteral("Variable")} + lengths, QStringLiteral("Variable")));
        form->addRow(QStringLiteral("Beats per bar"), formatSpin("ImportNumerator", 1, 32, 4));
        form->addRow(QStringLiteral("Beat unit"),
                     formatCombo({QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("4"), QStringLiteral("8"),
                                  QStringLiteral("16"), QStringLiteral("32")},
                                 QStringLiteral("4")));
        form->addRow(QStringLiteral("Dashes per beat"), formatSpin("ImportDashes", 1, 8, 2));
    } else if (format == QLatin1String("PTBFile")) {
        form->addRow(QStringLiteral("Import"),
                     formatCombo({QStringLiteral("Complete"), QStringLiteral("Rivare only"), QStringLiteral("Bass only")}));
        form->addRow(formatCheck("Keep line breaks"));
    } else if (format == QLatin1String("WAVE")) {
        const auto headers = song.is_object() ? song.find("measureHeaders") : song.end();
        // The count is capped at 1,000,000 while still a size_t, so the cast to int cannot
        // overflow.
        const int bars = song.is_object() && headers != song.end() && headers->is_array()
                             ? static_cast<int>(std::min<std::size_t>(headers->size(), 1'000'000))
                             : 0;
        // Keeps the range valid for a song without bars: 0 bars give the range 1 to 1, while 120
        // bars give 1 to 120 with the whole song preselected.
        const int last = std::max(1, bars);
        form->addRow(QStringLiteral("Quality"),
                     formatCombo({QStringLiteral("44100 Hz — 16 bit — Stereo"), QStringLiteral("48000 Hz — 16 bit — Stereo")}));
        form->addRow(QStringLiteral("From bar"), formatSpin("AudioFirstBar", 1, last, 1));
        form->addRow(QStringLiteral("To bar"), formatSpin("AudioLastBar", 1, last, last));
    }
    layout->addLayout(form);
    // Widgets placed in the form get the dialog as their parent through the layout. For the other
    // formats that has to be done by hand, or these three would not be deleted with the dialog.
    if (format != QLatin1String("PNG")) {
        // The page and resolution boxes exist for every format but are placed only for pictures.
        firstPage->setParent(this);
        lastPage->setParent(this);
        resolution->setParent(this);
        // Child widgets appear together with their parent unless hidden explicitly, so without
        // this the three would be drawn over the dialog's corner.
        firstPage->hide();
        lastPage->hide();
        resolution->hide();
    }

    status = new QLabel;
    status->setObjectName(QStringLiteral("FormatStatus"));
    status->setWordWrap(true);
    if (!available)
        status->setText(importing ? QStringLiteral("This format's reader is not available yet. You can review import "
                                                   "options; import remains disabled.")
                                  : QStringLiteral("This format's exporter is not available yet. You can review "
                                                   "export options; export remains disabled."));
    layout->addWidget(status);
    layout->addStretch();
    buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    buttons->button(QDialogButtonBox::Ok)->setText(importing ? QStringLiteral("Import") : QStringLiteral("Export"));
    // Matches the empty path field at the start; from here on the textChanged reaction below sets
    // the state.
    buttons->button(QDialogButtonBox::Ok)->setEnabled(false);
    layout->addWidget(buttons);

    // Kept as a replaceable member, so a caller can supply the path without opening the system's
    // file dialog. The first argument chooses between opening and saving.
    chooseFile = [](bool opening, QWidget* owner, const QString& caption, const QString& start, const QString& filter) {
        return opening ? QFileDialog::getOpenFileName(owner, caption, start, filter)
                       : QFileDialog::getSaveFileName(owner, caption, start, filter);
    };
    // This reaction and the next keep the first page at or below the last by moving the other box
    // along. Raising the first page to 5 while the last is 3 sets the last to 5; that fires the
    // other reaction, which finds 5 < 5 false and stops.
    QObject::connect(firstPage, &QSpinBox::valueChanged, this, [this](int value) {
        if (value > lastPage->value())
            lastPage->setValue(value);
    });
    QObject::connect(lastPage, &QSpinBox::valueChanged, this, [this](int value) {
        if (value < firstPage->value())
            firstPage->setValue(value);
    });
    QObject::connect(pathField, &QLineEdit::textChanged, this, [this](const QString& text) {
        // A path made of blanks counts as empty, though the text in the field is left as typed.
        buttons->button(QDialogButtonBox::Ok)->setEnabled(available && !text.trimmed().isEmpty());
    });
    QObject::connect(browseButton, &QPushButton::clicked, this, [this] { browse(); });
    QObject::connect(buttons, &QDialogButtonBox::accepted, this, [this] { accept(); });
    QObject::connect(buttons, &QDialogButtonBox::rejected, this, [this] { reject(); });
}

FormatDialog::~FormatDialog() = default;

// Goes through the field, so a path set in code updates the OK button just like a typed one.
void FormatDialog::setPath(const QString& path)
{
    pathField->setText(path);
}

// Asks for a file, starting from the path already in the field, and writes the answer back there.
// An empty chooseFile makes this do nothing.
void FormatDialog::browse()
{
    if (!chooseFile)
        return;
    QString path;
    if (importing) {
        path = chooseFile(true, this, QStringLiteral("Import ") + format, pathField->text(),
                          QStringLiteral("Files (*.") + extension + QStringLiteral(");;All files (*)"));
    } else {
        path = chooseFile(false, this, QStringLiteral("Export ") + format, pathField->text(),
                          QStringLiteral("Files (*.") + extension + QStringLiteral(")"));
        // An export name gets the format's extension unless it already ends in it, whatever the
        // case: for MIDI, "song" becomes "song.mid", "Song.MID" stays, and "song.txt" becomes
        // "song.txt.mid". The test for an empty path keeps a cancelled dialog from turning into a
        // file named ".mid".
        if (!path.isEmpty() && !path.endsWith(QLatin1Char('.') + extension, Qt::CaseInsensitive))
            path += QLatin1Char('.') + extension;
    }
    // Cancelling returns an empty path, and the field then keeps what it had.
    if (!path.isEmpty())
        pathField->setText(path);
}

}
