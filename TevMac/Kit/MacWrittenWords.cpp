#include "TevMac/Kit/MacWrittenWords.h"

#include "TevMac/Kit/MacTextView.h"
#include "TevMac/Kit/TevFontMemo.h"

#include <QSizePolicy>

namespace tev {

void macWrittenWordsStyle(MacTextView* text)
{
    text->setFont(TevFontMemo::serif(17, TevFontMemo::Weight::regular));
    text->setInk(macInk());
    text->setLineSpacing(7);
    text->setWraps(true);
    text->setAlignment(Qt::AlignLeading | Qt::AlignTop);
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    text->setSizePolicy(policy);
}

MacTextView* macWrittenWords(const QString& words, QWidget* parent)
{
    auto* text = new MacTextView(words, parent);
    macWrittenWordsStyle(text);
    return text;
}

} // namespace tev
