/*
 * Builds a dialog that renders one track of a song as text, shows it live and saves it to a file.
 * The constructor does all the work: it fills the controls, then connects them to one refresh
 * lambda that renders into the preview, and the export button writes the text standing there.
 * Exceptions from rendering or saving end up in the status line and keep the dialog open.
 */
#include "dialogs/ascii_export_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <exception>
#include <stdexcept>

#include "export/ascii_tab.h"

namespace tesk::dialogs {

AsciiExport::AsciiExport(const Json& song, int trackIndex, QWidget* parent, QString proposedPath)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("AsciiExportDialog"));
    setWindowTitle(QStringLiteral("Export ASCII Tab"));
    resize(730, 500);
    auto* layout = new QVBoxLayout(this);
    auto* row = new QHBoxLayout;
    auto* trackBox = new QComboBox;
    trackBox->setObjectName(QStringLiteral("AsciiTrack"));
    const auto tracks = song.find("tracks");
    if (song.is_object() && tracks != song.end() && tracks->is_array())
        for (const Json& track : *tracks) {
            // An entry without a usable name still gets an empty item, so the combo index stays
            // equal to the track index that render receives.
            const auto name = track.is_object() ? track.find("name") : track.end();
            trackBox->addItem(track.is_object() && name != track.end() && name->is_string()
                                  ? QString::fromStdString(name->get<std::string>())
                                  : QString());
        }
    trackBox->setCurrentIndex(trackIndex);
    auto* columnsBox = new QSpinBox;
    columnsBox->setObjectName(QStringLiteral("AsciiColumns"));
    columnsBox->setRange(40, 999);
    columnsBox->setValue(80);
    auto* rhythmBox = new QCheckBox(QStringLiteral("Rhythm"));
    rhythmBox->setObjectName(QStringLiteral("AsciiRhythm"));
    auto* defaultButton = new QPushButton(QStringLiteral("Default"));
    row->addWidget(trackBox);
    row->addWidget(new QLabel(QStringLiteral("Columns")));
    row->addWidget(columnsBox);
    row->addWidget(rhythmBox);
    row->addWidget(defaultButton);
    layout->addLayout(row);
    preview = new QPlainTextEdit;
    preview->setObjectName(QStringLiteral("AsciiPreview"));
    preview->setReadOnly(true);
    // Wrapping would break the lines of a tab apart, and the fixed-width font below keeps their
    // columns aligned.
    preview->setLineWrapMode(QPlainTextEdit::NoWrap);
    preview->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    layout->addWidget(preview, 1);
    auto* status = new QLabel;
    status->setObjectName(QStringLiteral("AsciiStatus"));
    status->setWordWrap(true);
    // Plain text keeps a message holding angle brackets from being read as markup.
    status->setTextFormat(Qt::PlainText);
    layout->addWidget(status);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Save | QDialogButtonBox::Cancel);
    buttons->button(QDialogButtonBox::Save)->setText(QStringLiteral("Export"));
    layout->addWidget(buttons);

    // The file dialog sits behind a replaceable member; an empty path from it, or no chooser at
    // all, counts as cancelling.
    chooseFile = [](QWidget* owner, const QString& caption, const QString& start, const QString& filter) {
        return QFileDialog::getSaveFileName(owner, caption, start, filter);
    };

    QPlainTextEdit* editor = preview;
    // The song is captured by value, so later renders do not depend on the caller's object
    // outliving the constructor.
    const auto refresh = [song, trackBox, columnsBox, rhythmBox, editor, status] {
        // A song the renderer cannot read shows why in the status line; the last good preview stays.
        try {
            editor->setPlainText(
                asciiTab::render(song, trackBox->currentIndex(), columnsBox->value(), rhythmBox->isChecked()));
            status->clear();
        } catch (const std::exception& error) {
            status->setText(QString::fromUtf8(error.what()));
        }
    };
    QObject::connect(columnsBox, &QSpinBox::valueChanged, this, refresh);
    QObject::connect(trackBox, &QComboBox::currentIndexChanged, this, refresh);
    QObject::connect(rhythmBox, &QCheckBox::toggled, this, refresh);
    QObject::connect(defaultButton, &QPushButton::clicked, this, [columnsBox, rhythmBox] {
        // Both setters reach refresh through their change signals, so values already at 80 and off
        // trigger no new render.
        columnsBox->setValue(80);
        rhythmBox->setChecked(false);
    });
    QObject::connect(buttons, &QDialogButtonBox::rejected, this, [this] { reject(); });
    QObject::connect(buttons, &QDialogButtonBox::accepted, this, [this, proposedPath, status, editor] {
        try {
            QString path = chooseFile ? chooseFile(this, QStringLiteral("Export ASCII tablature"), proposedPath,
                                                   QStringLiteral("Text (*.txt)"))
                                      : QString();
            if (path.isEmpty())
                return;
            if (!path.endsWith(QStringLiteral(".txt"), Qt::CaseInsensitive))
                path += QStringLiteral(".txt");
            // Writes the preview's text without rendering again; accept is reached only when save
            // returns, so a throw leaves the dialog open for another try.
            asciiTab::save(path, editor->toPlainText());
            accept();
        } catch (const std::exception& error) {
            status->setText(QString::fromUtf8(error.what()));
        }
    });
    // The connections were made after the initial values were set, so the first render needs this
    // call.
    refresh();
}

AsciiExport::~AsciiExport() = default;

}
