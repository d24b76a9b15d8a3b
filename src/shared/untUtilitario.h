#pragma once

#include "platform/Errors.h"

#include <QtGlobal>

class QIODevice;
class QString;

// Small helpers of the user-interface thread.

// Keeps processing the application's pending events for iMilliseconds (at least one pass, also
// for 0 or less). Busy: the calling thread does not sleep. Call on the UI thread only.
void Delay(int iMilliseconds);

// ---------------------------------------------------------------------------------------------
// Image-size probe: the pixel size of an image file from its header, without decoding the
// picture. Sizes are 16-bit: a wider field keeps its low 16 bits (70000 reads as 4464).
// Thread-safe; no state. Every failure (missing, unreadable, damaged or unsupported file) gives
// 0 by 0; nothing is raised.

// Chooses the reader by the file name's extension, without regard to case: .PNG, .JPG/.JPEG,
// .GIF, .TGA; any other extension, or none, is read as a Windows bitmap (a file that is not a
// BMP gives 0 by 0).
void GetImageSize(const QString& sFileName, quint16& wWidth, quint16& wHeight);

// The readers. Each sets both values to 0 first and leaves them so when it does not recognise
// its file: PNG by its signature and the IHDR fields; JPEG by its start-of-image marker and the
// first baseline or extended sequential frame header (a progressive file gives 0 by 0); GIF by
// the first image descriptor after the header and global colour table, walking the extension
// blocks by their lengths (a damaged block sequence gives 0 by 0); TGA only for an
// uncompressed true-colour file without image ID or colour map (type 2).
void GetPNGSize(const QString& sFileName, quint16& wWidth, quint16& wHeight);
void GetJPEGSize(const QString& sFileName, quint16& wWidth, quint16& wHeight);
void GetGIFSize(const QString& sFileName, quint16& wWidth, quint16& wHeight);
void GetTGASize(const QString& sFileName, quint16& wWidth, quint16& wHeight);

// A read that found fewer bytes than it needed.
class EReadError : public EMarovaneError
{
public:
    explicit EReadError(const QString& sMessage = QStringLiteral("Stream read error"))
        : EMarovaneError(sMessage)
    {
    }
};

// The next two bytes, high byte first. Throws EReadError when the stream ends before them.
quint16 ReadBigEndianWord(QIODevice& oStream);
