#include "TevMac/Models/GroceryLogic.h"
#include "TevMac/RichText/RichTextDocument.h"

#include <QSet>

namespace tev::GroceryLogic {

std::vector<GroceryItem> items(const RichTextDocument& document, Date now)
{
    std::vector<GroceryItem> out;
    QSet<QString> taken;
    for (const Block& block : document.blocks) {
        if (block.type == BlockType::divider)
            continue;
        const bool usual = block.type == BlockType::checklist && block.metadata.isChecked == true;
        for (const QString& part : block.text().split(u'\n', Qt::SkipEmptyParts)) {
            const QString name = part.trimmed();
            const QString key = foldedKey(name);
            if (name.isEmpty() || taken.contains(key))
                continue;
            taken.insert(key);
            GroceryItem item;
            item.id = Uuid::create();
            item.name = name;
            if (!usual)
                item.stagedAt = stamp(now);
            item.nameSetAt = stamp(now);
            out.push_back(item);
        }
    }
    return out;
}

RichTextDocument checklistDocument(const std::vector<GroceryItem>& items)
{
    RichTextDocument document;
    document.metadata.schemaVersion = 1;
    document.metadata.sortCheckedItems.reset();
    if (items.empty()) {
        document.blocks.append(Block::make(BlockType::paragraph));
        return document;
    }
    for (const GroceryItem& item : items) {
        Block block = Block::make(BlockType::checklist, {InlineSpan(item.name)});
        block.textStyle = TextStyle::body;
        block.metadata.isChecked = !item.isOnList();
        document.blocks.append(block);
    }
    return document;
}

} // namespace tev::GroceryLogic
