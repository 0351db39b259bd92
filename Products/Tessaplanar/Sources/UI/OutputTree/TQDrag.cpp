/*
 * Turns lists of tree items into text for a drag or the clipboard, and such text back into lists.
 * The data begins with the token of the current document, followed by one line per item; reading
 * compares the token before it parses. Writer and reader must therefore agree on the first line as
 * well as on the field layout.
 */
#include "UI/OutputTree/TQDrag.h"

#include <QMimeData>
#include <QStringList>
#include <QUuid>

#include <algorithm>

namespace
{
// Made at first use and returned by reference, so that RenewDocumentToken can replace it in place.
QString& token()
{
    static QString value = QUuid::createUuid().toString(QUuid::WithoutBraces);
    return value;
}
} // namespace

const QString& TQDrag::MimeType()
{
    static const QString type = QStringLiteral("application/x-zentil-tessaplanar-items");
    return type;
}

const QString& TQDrag::DocumentToken()
{
    return token();
}

// Data written before this call no longer passes ReadMimeStruct, so its ids are not applied to the
// new mapping.
void TQDrag::RenewDocumentToken()
{
    token() = QUuid::createUuid().toString(QUuid::WithoutBraces);
}

QString TQDrag::WritePayloadText(std::vector<int>& types, std::vector<int>& parentIDs,
                                 std::vector<int>& itemIDs, bool copy)
{
    QString text;
    const size_t n = std::min({types.size(), parentIDs.size(), itemIDs.size()});
    // Type 2, item 7, parent 3 as a move gives "Drag_Type:2 ,ItemID:7 ,ParentID:3 ,Action:Move ".
    // The item comes before the parent, unlike in the parameters.
    for (size_t i = 0; i < n; ++i)
        text += QStringLiteral("Drag_Type:%1 ,ItemID:%2 ,ParentID:%3 ,Action:%4 \n")
                    .arg(types[i])
                    .arg(itemIDs[i])
                    .arg(parentIDs[i])
                    .arg(copy ? QStringLiteral("Copy") : QStringLiteral("Move"));
    return text;
}

void TQDrag::WriteMimeStruct(std::vector<int>& types, std::vector<int>& parentIDs, std::vector<int>& itemIDs,
                             bool copy, QMimeData& mimeData)
{
    const QString text = DocumentToken() + '\n' + WritePayloadText(types, parentIDs, itemIDs, copy);
    mimeData.setData(MimeType(), text.toUtf8());
}

bool TQDrag::ReadMimeStruct(const QMimeData& mimeData, std::vector<int>& types, std::vector<int>& parentIDs,
                            std::vector<int>& itemIDs, std::vector<bool>& copyFlags)
{
    if (!mimeData.hasFormat(MimeType()))
        return false;
    const QString text = QString::fromUtf8(mimeData.data(MimeType()));
    const int end = text.indexOf('\n');
    // Refused before anything is appended to the lists.
    if (end < 0 || text.left(end) != DocumentToken())
        return false;
    return ReadPayloadText(text.mid(end + 1), types, parentIDs, itemIDs, copyFlags);
}

bool TQDrag::ReadPayloadText(const QString& text, std::vector<int>& types, std::vector<int>& parentIDs,
                             std::vector<int>& itemIDs, std::vector<bool>& copyFlags)
{
    bool read = false;
    for (const QString& line : text.split('\n', Qt::SkipEmptyParts))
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
        // A field without a value ended the loop above early. The line is dropped whole, so the
        // four lists grow by equal steps.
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
        // The space before the line end is part of the value, hence "Copy " with it; the numbers
        // are trimmed instead.
        copyFlags.push_back(values[3] == QStringLiteral("Copy "));
        read = true;
    }
    return read;
}
