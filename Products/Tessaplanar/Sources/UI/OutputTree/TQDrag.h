#pragma once

#include <QDrag>
#include <QWidget>

#include <vector>

class QMimeData;

// A drag of output-tree rows. Its payload, one text line per item ("Drag_Type:%d ,ItemID:%d
// ,ParentID:%d ,Action:%s \n"), is also what copy and cut put on the clipboard.
class TQDrag : public QDrag
{
public:
    explicit TQDrag(QWidget* source) : QDrag(source) {}

    // One line per entry of `types`; the other lists are at least as long.
    static void WriteMimeStruct(std::vector<int>& types, std::vector<int>& parentIDs,
                                std::vector<int>& itemIDs, bool copy, QMimeData& mimeData);
    // Appends what it reads; damaged lines are skipped. True when a line was read.
    static bool ReadMimeStruct(const QMimeData& mimeData, std::vector<int>& types,
                               std::vector<int>& parentIDs, std::vector<int>& itemIDs,
                               std::vector<bool>& copyFlags);
};
