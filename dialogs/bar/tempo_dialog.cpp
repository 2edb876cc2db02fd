/*
 * Edits a song's starting tempo, its description and whether the score hides it. The constructor
 * copies just these three members into a small object, and the result starts as the same copy, so
 * it never holds the whole song. accept() checks the description first and fills the result only
 * if there is no problem. The link to the mix table closes the dialog like Cancel but sets a flag
 * first, which lets the caller tell the two apart.
 */
#include "dialogs/bar/tempo_dialog.h"

#include "dialogs/bar/bar_dialog_frame.h"
#include "dialogs/dialog_failure.h"
#include "dialogs/savable_text.h"
#include "editing/json_read.h"
#include "view/music_outline.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QPainter>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>
#include <limits>

namespace tesk {

namespace barDialogs {

// The label's own text is not what appears, because paintEvent draws the note and the equals sign
// itself without calling QLabel's version.
QuarterEqualsLabel::QuarterEqualsLabel(QString family, QWidget* parent)
    : QLabel(QStringLiteral("\u2669 ="), parent)
    , fontFamily(std::move(family))
{
    setFixedSize(64, 40);
    setObjectName(QStringLiteral("TempoQuarterEquals"));
    setAccessibleName(QStringLiteral("Quarter note equals"));
}

QuarterEqualsLabel::~QuarterEqualsLabel() = default;

void QuarterEqualsLabel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path = engraving::musicOutline(fontFamily, QStringLiteral("h"), 28);
    const QRectF bounds = path.boundingRect();
    // Subtracting the outline's own origin puts its left edge at 2 and centres it vertically: a
    // glyph 20 high in the 40 high label starts at 10.
    path.translate(2 - bounds.x(), (height() - bounds.height()) / 2 - bounds.y());
    const QColor ink = palette().color(QPalette::WindowText);
    painter.setPen(ink);
    painter.fillPath(path, palette().brush(QPalette::WindowText));
    QFont font(QStringLiteral("Times New Roman"));
    font.setPixelSize(16);
    painter.setFont(font);
    // The equals sign follows the note by its width: a 12 wide glyph gives 20, leaving 44 of the
    // 64. The text box never gets narrower than 16.
    const int left = static_cast<int>(bounds.width()) + 8;
    painter.drawText(QRect(left, 0, std::max(width() - left, 16), height()), Qt::AlignLeft | Qt::AlignVCenter,
                     QStringLiteral("="));
}

}

TempoDialog::TempoDialog(const Json& song, QWidget* parent, QString musicFontFamily)
    : QDialog(parent)
{
    // Clamped in 64 bits before the cast, so a huge number cannot wrap. Zero and negative tempos
    // become 1.
    const int tempo = static_cast<int>(std::clamp<std::int64_t>(editing::integerOr(song, "tempo", 120), 1,
                                                                std::numeric_limits<int>::max()));
    const Json* storedName = editing::memberOf(song, "tempoName");
    const QString description =
        storedName != nullptr && storedName->is_string() ? QString::fromStdString(storedName->get<std::string>())
                                                          : QString();
    const bool hide = editing::flagOr(song, "hideTempo", false);
    // A member the song lacks is stored as null, so all three keys exist in both objects.
    for (const char* key : {"tempo", "tempoName", "hideTempo"}) {
        const Json* member = editing::memberOf(song, key);
        initial[key] = member != nullptr ? *member : Json();
    }
    result = initial;

    setObjectName(QStringLiteral("TempoDialog"));
    setWindowTitle(QStringLiteral("Tempo"));
    auto* layout = new QVBoxLayout(this);

    auto* help = new QLabel(this);
    help->setObjectName(QStringLiteral("TempoMixTableHelp"));
    help->setWordWrap(true);
    help->setFixedWidth(240);
    help->setTextFormat(Qt::RichText);
    help->setText(QStringLiteral("Only sets starting tempo - to change tempo mid-song, use the "
                                 "<a href=\"mix-table\">Mix Table</a> function"));
    help->setTextInteractionFlags(Qt::TextBrowserInteraction);
    // The link target is only a marker. With external links on, Qt would try to open it and not
    // emit linkActivated.
    help->setOpenExternalLinks(false);
    connect(help, &QLabel::linkActivated, this, [this] {
        // Set before reject(), so the flag is already there when the dialog finishes.
        mixTableRequested = true;
        reject();
    });
    layout->addWidget(help);

    auto* box = new QGroupBox(this);
    auto* grid = new QGridLayout(box);
    grid->addWidget(new barDialogs::QuarterEqualsLabel(std::move(musicFontFamily), box), 0, 0);
    bpm = new QSpinBox(box);
    bpm->setObjectName(QStringLiteral("TempoBpm"));
    bpm->setFixedWidth(70);
    // The upper limit grows with the stored tempo, so 500 stays 500 instead of being cut to 400.
    bpm->setRange(std::min(tempo, 1), std::max(tempo, 400));
    bpm->setValue(tempo);
    grid->addWidget(bpm, 0, 1);
    hidden = new QCheckBox(QStringLiteral("Hide from Score"), box);
    hidden->setObjectName(QStringLiteral("TempoHidden"));
    hidden->setChecked(hide);
    grid->addWidget(hidden, 0, 2, Qt::AlignRight);
    grid->addWidget(new QLabel(QStringLiteral("Description:"), box), 1, 0);
    auto* preset = new QComboBox(box);
    preset->setObjectName(QStringLiteral("TempoPreset"));
    preset->setEditable(true);
    preset->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    preset->setFixedWidth(240);
    preset->addItems({QString(), QStringLiteral("Slow"), QStringLiteral("Slower"), QStringLiteral("Moderate"),
                      QStringLiteral("Fast"), QStringLiteral("Faster"), QStringLiteral("Galloping"),
                      QStringLiteral("Blasting"), QStringLiteral("Magical"), QStringLiteral("In a High Speed Way")});
    // The line edit exists only once the combo box is editable. It belongs to the combo box;
    // accept() reads the description from it.
    name = preset->lineEdit();
    name->setObjectName(QStringLiteral("TempoName"));
    name->setMaxLength(64);
    name->setPlaceholderText(QStringLiteral("<Blank>"));
    // Follows addItems, because filling an empty combo box selects its first row and sets the text
    // to match.
    preset->setEditText(description);
    grid->addWidget(preset, 1, 1, 1, 2);
    layout->addWidget(box);

    message = new QLabel(this);
    message->setObjectName(QStringLiteral("TempoMessage"));
    message->setWordWrap(true);
    message->setFixedWidth(240);
    message->hide();
    layout->addWidget(message);

    barDialogs::addButtonBox(this, layout);
    // Keeps the dialog at its layout's size hint, so it grows when the hidden message appears and
    // cannot be resized by hand.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    bpm->setFocus();
    bpm->selectAll();
}

TempoDialog::~TempoDialog() = default;

void TempoDialog::accept()
{
    dialogs::guardedReaction(*this, [this] {
        // A problem is shown in the dialog, which stays open with the result untouched so the text
        // can be corrected.
        const QString problem = dialogs::savableTextProblem(QStringLiteral("The description"), name->text());
        if (!problem.isEmpty()) {
            message->setText(problem);
            message->show();
            return;
        }
        result = initial;
        result["tempo"] = bpm->value();
        result["tempoName"] = name->text().toStdString();
        result["hideTempo"] = hidden->isChecked();
        QDialog::accept();
    });
}

}
