#include "UI/OutputTree/TQDrag.h"

#include <QMimeData>
#include <QStringList>

#include <algorithm>

void TQDrag::WriteMimeStruct(std::vector<int>& types, std::vector<int>& parentIDs, std::vector<int>& itemIDs,
                             bool copy, QMimeData& mimeData)
{
    QString text;
    const size_t n = std::min({types.size(), parentIDs.size(), itemIDs.size()});
    for (size_t i = 0; i < n; ++i)
        text += QStringLiteral("Drag_Type:%1 ,ItemID:%2 ,ParentID:%3 ,Action:%4 \n")
                    .arg(types[i])
                    .arg(itemIDs[i])
                    .arg(parentIDs[i])
                    .arg(copy ? QStringLiteral("Copy") : QStringLiteral("Move"));
    mimeData.setText(text);
}

bool TQDrag::ReadMimeStruct(const QMimeData& mimeData, std::vector<int>& types, std::vector<int>& parentIDs,
                            std::vector<int>& itemIDs, std::vector<bool>& copyFlags)
{
    bool read = false;
    for (const QString& line : mimeData.text().split('\n', Qt::SkipEmptyParts))
    {
        const QStringList parts = line.split(',', Qt::SkipEmptyParts);
        if (parts.size() < 4)
            continue;
        QStringList values;
        for (int i = 0; i < 4; ++i)
        {
            const QStringList pieces = parts[i].split(':', Qt::SkipEmptyParts);
            if (pieces.size() < 2)
                break;
            values << pieces[1];
        }
        if (values.size() < 4)
            continue;
        bool okType = false, okItem = false, okParent = false;
        const int type = values[0].trimmed().toInt(&okType, 10);
        const int item = values[1].trimmed().toInt(&okItem, 10);
        const int parent = values[2].trimmed().toInt(&okParent, 10);
        if (!okType || !okItem || !okParent)
            continue;
        types.push_back(type);
        itemIDs.push_back(item);
        parentIDs.push_back(parent);
        copyFlags.push_back(values[3] == QStringLiteral("Copy "));
        read = true;
    }
    return read;
}
