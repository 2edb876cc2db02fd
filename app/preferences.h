#pragma once
// The user's preferences as one plain record, loaded from and saved to the settings file.
#include "model/font_roles.h"

#include <QColor>
#include <QString>

#include <array>

struct Preferences {
    // The factory values, which are also the defaults of missing keys.
    Preferences();

    // Reads the settings file at iniPath without writing it. Stored patch-set names are checked against the patch
    // library of the program's assets folder; its std::runtime_error (General MIDI file missing or invalid) passes.
    static Preferences load(const QString& iniPath);
    // As above with an explicit assets folder (ending in "/").
    static Preferences load(const QString& iniPath, const QString& assetsDir);

    // Writes every key of the record, removes the legacy keys and flushes; true when the settings report no error.
    bool save(const QString& iniPath) const;
    // Writes "Startup/LastFile" alone, leaving every other key as it is in the file.
    static void saveLastFile(const QString& iniPath, const QString& path);

    tesk::fonts::FontSet fonts;
    int playheadThickness = 1;
    bool reopenLastFile = false;
    bool checkUpdates = true;
    bool followPlayback = true;
    bool screenScroll = true;
    bool previewNotes = true;
    QString appearance = QStringLiteral("System");
    QString layout = QStringLiteral("Page");
    QString outputDevice;  // empty: the system default; "@none": no output
    QString lastFile;
    QString midiInputDevice;
    QColor paperColor{0xff, 0xff, 0xff};
    QColor textColor{0x00, 0x00, 0x00};
    QColor staffColor{0x80, 0x80, 0x80};
    QColor playheadColor{0x00, 0xb4, 0x00};
    bool midiInputEnabled = false;
    int midiInputSensitivity = 50;
    int midiInputChannels = 2;
    std::array<QString, 4> patchSets;      // ports 1..4
    std::array<QString, 3> outputDevices;  // ports 2..4
    std::array<int, 4> outputDelays{};     // ports 1..4, milliseconds
    bool automaticBackup = false;
    bool autoMultitrack = false;
    bool showHorizontalSidebar = true;
    bool showDynamics = false;
    bool fixedTransposition = false;
    bool hideStandardNotation = false;
    bool hideTab = false;
    int transpositionSemitones = 0;
    std::array<int, 2> metronomeNotes{37, 37};        // accented, unaccented
    std::array<int, 2> metronomeVelocities{127, 90};  // accented, unaccented
    int zoom = 100;
    int noteSpacing = 100;
    int progressiveScaling = 100;
    int iconSize = 20;
    int timelineSize = 1;
    int undoCacheMiB = 256;
    int pianoRollHorizontalZoom = 100;
    int pianoRollVerticalZoom = 100;
    int alternateTrackOpacity = 15;
    int keyStripeOpacity = 15;
    int scaleStripeOpacity = 25;
    QColor keyStripeColor{0x00, 0x00, 0x00};
    QColor scaleStripeColor{0x00, 0x55, 0xff};
    // Wheel bindings: 0 the wheel alone, 1 with Ctrl, 2 with Shift, 3 with Ctrl and Shift; pairwise different.
    int horizontalWheel = 1;
    int verticalWheel = 3;
    int horizontalScroll = 2;
    int verticalScroll = 0;
    bool invertHorizontalScroll = false;
    bool invertVerticalScroll = false;
    bool invertHorizontalZoom = false;
    bool invertVerticalZoom = false;
};
