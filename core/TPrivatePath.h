#pragma once
// Folders and files of the station that hold persons' data, operators' password hashes
// or database settings: folders 0700, files 0600, whatever the process umask says.

#include <QString>

class TPrivatePath
{
public:
    TPrivatePath() = delete;

    // Creates the folder with its missing parents, each new one 0700. With Force the
    // folder itself is set to 0700 even when it was there already (the station folder
    // and its own subfolders; never a folder the operator chose elsewhere).
    static bool MakeFolder(const QString& Folder, bool Force = false);
    // Creates an empty file with mode 0600 when it is missing, else sets 0600; the
    // folder must exist.
    static bool CreateFile(const QString& File);
    // Sets 0600 on a file that exists; True when it is missing or now private.
    static bool Protect(const QString& File);
    // True when the path lies inside the station folder.
    static bool InStationFolder(const QString& Path);
};
