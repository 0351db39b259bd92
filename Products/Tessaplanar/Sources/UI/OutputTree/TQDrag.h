#pragma once

#include <QDrag>
#include <QString>
#include <QWidget>

#include <vector>

class QMimeData;

// A drag of output-tree rows. Its payload, one text line per item ("Drag_Type:%d ,ItemID:%d
// ,ParentID:%d ,Action:%s \n"), is also what copy and cut put on the clipboard. It travels under a
// MIME type of this program only, after a line with the token of the document it names, so that
// text from other programs, or items of another mapping or process, never drive a command.
class TQDrag : public QDrag
{
public:
    explicit TQDrag(QWidget* source) : QDrag(source) {}

    static const QString& MimeType();
    // The token of the mapping in memory; renewed when the mapping is replaced.
    static const QString& DocumentToken();
    static void RenewDocumentToken();

    // One line per entry of `types`; the other lists are at least as long.
    static void WriteMimeStruct(std::vector<int>& types, std::vector<int>& parentIDs,
                                std::vector<int>& itemIDs, bool copy, QMimeData& mimeData);
    // Appends what it reads of data of this program's type carrying the current document token;
    // damaged lines are skipped. True when a line was read.
    static bool ReadMimeStruct(const QMimeData& mimeData, std::vector<int>& types,
                               std::vector<int>& parentIDs, std::vector<int>& itemIDs,
                               std::vector<bool>& copyFlags);
    // The payload lines themselves, without type or token.
    static QString WritePayloadText(std::vector<int>& types, std::vector<int>& parentIDs,
                                    std::vector<int>& itemIDs, bool copy);
    static bool ReadPayloadText(const QString& text, std::vector<int>& types, std::vector<int>& parentIDs,
                                std::vector<int>& itemIDs, std::vector<bool>& copyFlags);
};
