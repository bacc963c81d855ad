#pragma once
// The picture at the left end of a result row. GUI thread only.

#include "SystemIcons.h"

#include <QIcon>
#include <QRect>
#include <memory>

class QPainter;
class TSettings;
class FileInfo;

// The registered file-type icons and the own pictures of icon files and programs, once loaded.
struct SystemRowIcons {
    std::shared_ptr<IconImageList> images;
    std::unique_ptr<FileIconCache> ownIcons;
};

// Draws the icon of `file` into the 16 x 16 `target`. With the registered icons in use (the
// setting on and the icons loaded): an ".exe" file's own icon once it has been read, and
// nothing for one without (a Linux program carries none); an ".ico" file's own picture once it
// has been read, else the registered icon of the file's extension. Otherwise, and where there
// is none, the file's class icon.
void PaintFileIcon(QPainter* painter, const QRect& target, const FileInfo& file,
                   const TSettings& settings, const QIcon& classIcon, SystemRowIcons* icons);
