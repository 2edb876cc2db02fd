#pragma once
// Patch sets: the instrument names of MIDI programs 0..127, shipped as "General MIDI" and added by the user.
#include <QList>
#include <QString>
#include <QStringList>

namespace tesk {

struct PatchSet {
    QString name;
    QStringList programs;  // exactly 128 names; index = MIDI program number
};

// Every patch set of the assets folder and of the user's patch folder, "General MIDI" first.
class PatchLibrary {
public:
    // Reads "gpp/General MIDI.gpp" of assetsDir (a path ending in "/"), then every patch file of the assets "gpp"
    // folder and of the "gpp" folder beside the settings file. Throws std::runtime_error when the General MIDI file
    // is missing or invalid; any other unreadable or invalid file is skipped.
    PatchLibrary(const QString& assetsDir, const QString& iniPath);
    PatchLibrary(const PatchLibrary&) = delete;
    PatchLibrary& operator=(const PatchLibrary&) = delete;

    // The 128 program names of a ".gpp" file's bytes; throws std::runtime_error with the user-facing reason.
    static QStringList readPatchFile(const QByteArray& bytes);

    // Adds the patch files of one folder in name order, letter case ignored; a missing folder adds nothing.
    void addFolder(const QString& dir);

    // Replaces the names of the set of exactly this name in place, else appends a new set.
    void addSet(const QString& name, QStringList programs);

    // The name itself when a set of exactly that name exists, else "General MIDI".
    QString resolveSetName(const QString& name) const;

    // Copies a ".gpp" file into the user folder and adds its set; returns the name the set is known by. The same
    // names under a taken name reuse that set and write nothing; other names under a taken name become
    // "<name> (2)", "<name> (3)" and so on. Throws std::runtime_error with the user-facing reason.
    QString importPatchFile(const QString& path);

    QList<PatchSet> sets;
    QString userFolder;  // the settings file's folder + "/gpp"
};

namespace patchLibrary {

inline constexpr qint64 maximumFileSize = 262144;
inline constexpr int programCount = 128;

// The names of the first set called exactly `name`, else of the first set; `sets` must not be empty.
const QStringList& programNames(const QList<PatchSet>& sets, const QString& name);

}

}
