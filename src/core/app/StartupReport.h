#pragma once

#include <QString>
#include <QStringList>

class IniFile;

// What the program could not read when it started, told to the user once the main window is up.
// The program starts anyway, with defaults for whatever is missing:
// - SYSTEM.CFG missing, unreadable (also a folder, a pipe, a file far too large or one that is
//   no text), or holding none of the program's sections (not a settings file);
// - an integer setting read at start-up whose text is not a number, or is outside its range;
// - a language file that did not exist (the shipped or built-in texts were written in its place),
//   or that cannot be read (its texts then show by their keys);
// - a scale list file named by SYSTEM.CFG or by the command line that does not exist or is refused.
class StartupReport
{
public:
    // Looks at SYSTEM.CFG and the language file it names before the settings loader repairs and
    // completes them.
    static StartupReport inspect(const QString& programFolder);

    // After loading: integer settings of the start-up whose text is not a number or whose value
    // is outside its range (SettingRanges).
    void checkSettingValues(const IniFile& settings);
    // A note: the language key of its text and the values of its "%1", "%2", ... markers.
    void add(const QByteArray& key, const QStringList& arguments);
    // A note whose text is already made.
    void add(const QString& text);

    // The notes in the process language (looked up now, so that notes taken before the language
    // file was loaded are shown in it).
    QStringList notes() const;
    // The notes about something wrong: all but those of a first start (a settings or language
    // file that did not exist and was made with the defaults).
    QStringList problems() const;
    bool isEmpty() const { return FNotes.isEmpty(); }

private:
    struct Note {
        QByteArray key; // empty for a made text
        QStringList arguments;

        QString text() const;
    };

    QList<Note> FNotes;
};
