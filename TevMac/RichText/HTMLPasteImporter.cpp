#include "TevMac/RichText/HTMLPasteImporter.h"

#include "TevMac/RichText/RichTextPaster.h"

#include <QSet>
#include <QStringDecoder>

namespace tev {

namespace {

// Deeper nesting is read as flat text: it bounds the work per tag on hostile input.
constexpr int maximumFrameDepth = 1000;

const QSet<QString>& skippedElements()
{
    static const QSet<QString> set{QStringLiteral("head"), QStringLiteral("style"), QStringLiteral("script"), QStringLiteral("template"),
                                   QStringLiteral("noscript"), QStringLiteral("svg"), QStringLiteral("title")};
    return set;
}

const QSet<QString>& blockElements()
{
    static const QSet<QString> set = [] {
        QSet<QString> s;
        for (const char* n : {"p", "div", "li", "h1", "h2", "h3", "h4", "h5", "h6", "pre", "blockquote", "ul", "ol", "dl", "dt", "dd", "tr", "table",
                              "thead", "tbody", "tfoot", "section", "article", "header", "footer", "main", "nav", "aside", "figure", "figcaption",
                              "address", "hr", "form", "fieldset", "details", "summary"})
            s.insert(QString::fromLatin1(n));
        return s;
    }();
    return set;
}

const QSet<QString>& textBlockElements()
{
    static const QSet<QString> set{QStringLiteral("p"),  QStringLiteral("li"), QStringLiteral("h1"), QStringLiteral("h2"), QStringLiteral("h3"),
                                   QStringLiteral("h4"), QStringLiteral("h5"), QStringLiteral("h6"), QStringLiteral("dt"), QStringLiteral("dd")};
    return set;
}

const QSet<QString>& voidElements()
{
    static const QSet<QString> set = [] {
        QSet<QString> s;
        for (const char* n : {"br", "img", "input", "meta", "link", "hr", "area", "base", "col", "embed", "param", "source", "track", "wbr"})
            s.insert(QString::fromLatin1(n));
        return s;
    }();
    return set;
}

const QHash<QString, char32_t>& namedReferences()
{
    static const QHash<QString, char32_t> table{
        {QStringLiteral("amp"), 0x26},     {QStringLiteral("lt"), 0x3C},      {QStringLiteral("gt"), 0x3E},
        {QStringLiteral("quot"), 0x22},    {QStringLiteral("apos"), 0x27},    {QStringLiteral("nbsp"), 0xA0},
        {QStringLiteral("copy"), 0xA9},    {QStringLiteral("reg"), 0xAE},     {QStringLiteral("trade"), 0x2122},
        {QStringLiteral("hellip"), 0x2026}, {QStringLiteral("mdash"), 0x2014}, {QStringLiteral("ndash"), 0x2013},
        {QStringLiteral("lsquo"), 0x2018}, {QStringLiteral("rsquo"), 0x2019}, {QStringLiteral("ldquo"), 0x201C},
        {QStringLiteral("rdquo"), 0x201D}, {QStringLiteral("sbquo"), 0x201A}, {QStringLiteral("bdquo"), 0x201E},
        {QStringLiteral("bull"), 0x2022},  {QStringLiteral("middot"), 0xB7},  {QStringLiteral("euro"), 0x20AC},
        {QStringLiteral("pound"), 0xA3},   {QStringLiteral("yen"), 0xA5},     {QStringLiteral("cent"), 0xA2},
        {QStringLiteral("deg"), 0xB0},     {QStringLiteral("times"), 0xD7},   {QStringLiteral("divide"), 0xF7},
        {QStringLiteral("laquo"), 0xAB},   {QStringLiteral("raquo"), 0xBB},   {QStringLiteral("shy"), 0xAD},
        {QStringLiteral("ensp"), 0x2002},  {QStringLiteral("emsp"), 0x2003},  {QStringLiteral("thinsp"), 0x2009},
        {QStringLiteral("zwj"), 0x200D},   {QStringLiteral("zwnj"), 0x200C},  {QStringLiteral("sect"), 0xA7},
        {QStringLiteral("para"), 0xB6},    {QStringLiteral("plusmn"), 0xB1},  {QStringLiteral("frac12"), 0xBD},
        {QStringLiteral("frac14"), 0xBC},  {QStringLiteral("frac34"), 0xBE},  {QStringLiteral("iexcl"), 0xA1},
        {QStringLiteral("iquest"), 0xBF},  {QStringLiteral("rarr"), 0x2192},  {QStringLiteral("larr"), 0x2190}};
    return table;
}

bool isTagSpace(QChar c)
{
    return c == QLatin1Char('\t') || c == QLatin1Char('\n') || c == QLatin1Char('\f') || c == QLatin1Char('\r') || c == QLatin1Char(' ');
}

bool isCollapsibleSpace(QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\n') || c == QLatin1Char('\t') || c == QLatin1Char('\f'); }

bool isAsciiLetter(QChar c) { return (c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z')); }

QString normaliseBreaks(QString text)
{
    if (text.contains(QLatin1Char('\r'))) {
        text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    }
    return text;
}

void switchOn(HTMLPasteImporter::Frame& f, InlineStyle s)
{
    f.adds.insert(s);
    f.removes.remove(s);
}

void switchOff(HTMLPasteImporter::Frame& f, InlineStyle s)
{
    f.removes.insert(s);
    f.adds.remove(s);
}

bool isWholeNumber(const QString& v, int* out)
{
    if (v.isEmpty())
        return false;
    for (QChar c : v) {
        if (!c.isDigit() || c.unicode() > 0x7f)
            return false;
    }
    bool ok = false;
    const int n = v.left(9).toInt(&ok);
    *out = v.size() > 9 ? 999999999 : n;
    return ok;
}

void applyStyle(HTMLPasteImporter::Frame& frame, const QString& style)
{
    using WS = HTMLPasteImporter::WhiteSpace;
    for (const QString& declaration : style.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const qsizetype colon = declaration.indexOf(QLatin1Char(':'));
        if (colon < 0)
            continue;
        auto trim = [](QString s) {
            qsizetype a = 0, b = s.size();
            while (a < b && (s[a] == QLatin1Char(' ') || s[a] == QLatin1Char('\t')))
                ++a;
            while (b > a && (s[b - 1] == QLatin1Char(' ') || s[b - 1] == QLatin1Char('\t')))
                --b;
            return s.mid(a, b - a).toLower();
        };
        const QString property = trim(declaration.left(colon));
        const QString value = trim(declaration.mid(colon + 1));
        int number = 0;
        if (property == QStringLiteral("font-weight")) {
            if (value == QStringLiteral("bold") || value == QStringLiteral("bolder") || (isWholeNumber(value, &number) && number > 599))
                switchOn(frame, InlineStyle::bold);
            else if (value == QStringLiteral("normal") || value == QStringLiteral("lighter") || (isWholeNumber(value, &number) && number < 600))
                switchOff(frame, InlineStyle::bold);
        } else if (property == QStringLiteral("font-style")) {
            if (value.startsWith(QStringLiteral("italic")) || value.startsWith(QStringLiteral("oblique")))
                switchOn(frame, InlineStyle::italic);
            else if (value == QStringLiteral("normal"))
                switchOff(frame, InlineStyle::italic);
        } else if (property == QStringLiteral("text-decoration") || property == QStringLiteral("text-decoration-line")) {
            if (value.contains(QStringLiteral("underline")))
                frame.adds.insert(InlineStyle::underline);
            if (value.contains(QStringLiteral("line-through")))
                frame.adds.insert(InlineStyle::strikethrough);
            if (value == QStringLiteral("none")) {
                frame.removes.insert(InlineStyle::underline);
                frame.removes.insert(InlineStyle::strikethrough);
            }
        } else if (property == QStringLiteral("font-family")) {
            if (value.contains(QStringLiteral("monospace")) || value.contains(QStringLiteral("courier")) || value.contains(QStringLiteral("menlo")))
                frame.adds.insert(InlineStyle::code);
        } else if (property == QStringLiteral("white-space") || property == QStringLiteral("white-space-collapse")) {
            if (value.startsWith(QStringLiteral("pre-line")) || value.startsWith(QStringLiteral("preserve-breaks")))
                frame.whiteSpace = WS::preserveLineBreaks;
            else if (value.startsWith(QStringLiteral("pre")) || value.startsWith(QStringLiteral("break-spaces")) || value.startsWith(QStringLiteral("preserve")))
                frame.whiteSpace = WS::preserve;
            else if (value.startsWith(QStringLiteral("normal")) || value.startsWith(QStringLiteral("nowrap")) || value.startsWith(QStringLiteral("collapse")))
                frame.whiteSpace = WS::collapse;
        }
    }
}

} // namespace

std::optional<QChar> lastCharacter(const QString& text)
{
    if (text.isEmpty())
        return std::nullopt;
    return text.back();
}

QString HTMLPasteImporter::decodeEntities(const QString& text)
{
    if (!text.contains(QLatin1Char('&')))
        return text;
    QString out;
    out.reserve(text.size());
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n) {
        const QChar c = text[i];
        if (c != QLatin1Char('&')) {
            out += c;
            ++i;
            continue;
        }
        const qsizetype semicolon = text.indexOf(QLatin1Char(';'), i + 1);
        std::optional<char32_t> value;
        if (semicolon > 0 && semicolon - i < 12) {
            const QString name = text.mid(i + 1, semicolon - i - 1);
            if (name.size() <= 10) {
                if (name.startsWith(QLatin1Char('#'))) {
                    const bool hex = name.size() > 1 && (name[1] == QLatin1Char('x') || name[1] == QLatin1Char('X'));
                    const QString digits = name.mid(hex ? 2 : 1);
                    bool ok = !digits.isEmpty();
                    for (QChar d : digits)
                        ok = ok && d.unicode() < 0x80 && (hex ? isxdigit(d.toLatin1()) : isdigit(d.toLatin1()));
                    quint64 v = 0;
                    if (ok)
                        v = digits.toULongLong(&ok, hex ? 16 : 10);
                    if (ok && v <= 0xFFFFFFFFull && v <= 0x10FFFF && !(v >= 0xD800 && v <= 0xDFFF) && v != 0)
                        value = char32_t(v);
                } else if (auto it = namedReferences().constFind(name); it != namedReferences().constEnd()) {
                    value = it.value();
                }
            }
        }
        if (value) {
            out += QString::fromUcs4(&*value, 1);
            i = semicolon + 1;
        } else {
            out += c;
            ++i;
        }
    }
    return out;
}

std::optional<HTMLPasteImporter::ParsedTag> HTMLPasteImporter::readTag(const QString& s, qsizetype position)
{
    ParsedTag tag;
    const qsizetype n = s.size();
    qsizetype i = position + 1;
    if (i < n && s[i] == QLatin1Char('/')) {
        tag.isClosing = true;
        ++i;
    }
    if (i >= n || !isAsciiLetter(s[i]))
        return std::nullopt;
    const qsizetype nameStart = i;
    while (i < n && (s[i].unicode() < 0x80 && (s[i].isLetterOrNumber() || s[i] == QLatin1Char('-') || s[i] == QLatin1Char(':') || s[i] == QLatin1Char('_'))))
        ++i;
    tag.name = s.mid(nameStart, i - nameStart).toLower();
    while (i < n) {
        const QChar c = s[i];
        if (isTagSpace(c)) {
            ++i;
            continue;
        }
        if (c == QLatin1Char('>')) {
            tag.end = i + 1;
            return tag;
        }
        if (c == QLatin1Char('/')) {
            tag.isSelfClosing = true;
            ++i;
            continue;
        }
        if (c == QLatin1Char('=')) {
            ++i;
            continue;
        }
        const qsizetype attrStart = i;
        while (i < n && !isTagSpace(s[i]) && s[i] != QLatin1Char('/') && s[i] != QLatin1Char('=') && s[i] != QLatin1Char('>'))
            ++i;
        const QString name = s.mid(attrStart, i - attrStart).toLower();
        while (i < n && isTagSpace(s[i]))
            ++i;
        if (i >= n || s[i] != QLatin1Char('=')) {
            tag.attributes.insert(name, QString());
            continue;
        }
        ++i;
        while (i < n && isTagSpace(s[i]))
            ++i;
        QString value;
        if (i < n && (s[i] == QLatin1Char('"') || s[i] == QLatin1Char('\''))) {
            const QChar quote = s[i];
            const qsizetype close = s.indexOf(quote, i + 1);
            const qsizetype end = close < 0 ? n : close;
            value = s.mid(i + 1, end - i - 1);
            i = close < 0 ? n : close + 1;
        } else {
            const qsizetype valueStart = i;
            while (i < n && !isTagSpace(s[i]) && s[i] != QLatin1Char('>'))
                ++i;
            value = s.mid(valueStart, i - valueStart);
        }
        tag.attributes.insert(name, decodeEntities(value));
    }
    tag.end = n;
    return tag;
}

void HTMLPasteImporter::ImportState::feed(const QString& s)
{
    const qsizetype n = s.size();
    qsizetype i = 0;
    while (i < n) {
        const QChar c = s[i];
        if (c != QLatin1Char('<')) {
            const qsizetype next = s.indexOf(QLatin1Char('<'), i);
            const qsizetype end = next < 0 ? n : next;
            m_pendingText += QStringView(s).mid(i, end - i);
            i = end;
            continue;
        }
        if (QStringView(s).mid(i).startsWith(u"<!--")) {
            flush();
            const qsizetype close = s.indexOf(QStringLiteral("-->"), i + 4);
            i = close < 0 ? n : close + 3;
            continue;
        }
        if (i + 1 < n && (s[i + 1] == QLatin1Char('?') || s[i + 1] == QLatin1Char('!'))) {
            flush();
            const qsizetype close = s.indexOf(QLatin1Char('>'), i + 2);
            i = close < 0 ? n : close + 1;
            continue;
        }
        if (auto tag = readTag(s, i)) {
            flush();
            if (tag->isClosing)
                handleClose(*tag);
            else
                handleOpen(*tag);
            i = tag->end;
            continue;
        }
        m_pendingText += c;
        ++i;
    }
    flush();
}

void HTMLPasteImporter::ImportState::flush()
{
    if (m_pendingText.isEmpty())
        return;
    const QString text = std::exchange(m_pendingText, QString());
    if (m_skipDepth == 0)
        appendText(text);
}

const HTMLPasteImporter::Frame* HTMLPasteImporter::ImportState::whiteSpaceFrame() const
{
    for (auto it = m_frames.crbegin(); it != m_frames.crend(); ++it) {
        if (it->whiteSpace)
            return &*it;
    }
    return nullptr;
}

HTMLPasteImporter::WhiteSpace HTMLPasteImporter::ImportState::currentWhiteSpace() const
{
    const Frame* f = whiteSpaceFrame();
    return f ? *f->whiteSpace : WhiteSpace::collapse;
}

HTMLPasteImporter::ImportState::Kind HTMLPasteImporter::ImportState::blockKind() const
{
    Kind kind;
    int li = -1;
    for (int k = int(m_frames.size()) - 1; k >= 0; --k) {
        if (m_frames[k].tag == QStringLiteral("li")) {
            li = k;
            break;
        }
    }
    if (li >= 0) {
        kind.listItem = true;
        int lists = 0;
        QString innermost;
        for (int k = 0; k < li; ++k) {
            if (m_frames[k].tag == QStringLiteral("ul") || m_frames[k].tag == QStringLiteral("ol")) {
                ++lists;
                innermost = m_frames[k].tag;
            }
        }
        kind.type = innermost == QStringLiteral("ol") ? BlockType::numberedList : BlockType::bulletList;
        kind.indent = std::clamp(lists - 1, 0, 4);
        return kind;
    }
    for (auto it = m_frames.crbegin(); it != m_frames.crend(); ++it) {
        if (it->tag == QStringLiteral("h1")) {
            kind.style = TextStyle::title;
            return kind;
        }
        if (it->tag == QStringLiteral("h2") || it->tag == QStringLiteral("h3")) {
            kind.style = TextStyle::heading;
            return kind;
        }
    }
    return kind;
}

InlineStyleSet HTMLPasteImporter::ImportState::currentStyles() const
{
    InlineStyleSet styles;
    for (const Frame& f : m_frames) {
        for (InlineStyle s : f.adds.ordered())
            styles.insert(s);
        for (InlineStyle s : f.removes.ordered())
            styles.remove(s);
    }
    const Kind kind = blockKind();
    if (kind.type == BlockType::paragraph && kind.style != TextStyle::body)
        styles.remove(InlineStyle::bold);
    if (styles.contains(InlineStyle::code)) {
        styles.remove(InlineStyle::bold);
        styles.remove(InlineStyle::italic);
    }
    return styles;
}

std::optional<Url> HTMLPasteImporter::ImportState::currentLink() const
{
    for (auto it = m_frames.crbegin(); it != m_frames.crend(); ++it) {
        if (it->isAnchor)
            return it->link;
    }
    return std::nullopt;
}

void HTMLPasteImporter::ImportState::appendSpan(const QString& text)
{
    if (text.isEmpty())
        return;
    InlineSpan span(text, currentStyles());
    span.linkURL = currentLink();
    if (span.linkURL) {
        span.styles.insert(InlineStyle::link);
        span.styles.remove(InlineStyle::underline);
    }
    if (span.styles.contains(InlineStyle::highlight))
        span.highlightColor = HighlightColor::yellow;
    if (!m_spans.isEmpty()) {
        InlineSpan& last = m_spans.back();
        if (last.styles == span.styles && last.linkURL == span.linkURL && last.highlightColor == span.highlightColor) {
            last.text += text;
            return;
        }
    }
    m_spans.append(span);
}

QString HTMLPasteImporter::ImportState::collapse(const QString& segment) const
{
    const bool lastSpanOpen = !m_spans.isEmpty() && !m_spans.back().text.isEmpty() && !m_spans.back().text.endsWith(QLatin1Char(' '));
    QString out;
    bool pendingSpace = false;
    bool atStart = true;
    for (QChar c : segment) {
        if (isCollapsibleSpace(c)) {
            pendingSpace = true;
            continue;
        }
        if (pendingSpace && (!atStart || lastSpanOpen))
            out += QLatin1Char(' ');
        pendingSpace = false;
        atStart = false;
        out += c;
    }
    if (pendingSpace) {
        const bool producedNothing = out.isEmpty();
        const bool blockOpenForSpace = !m_spans.isEmpty() && !m_spans.back().text.isEmpty() && !m_spans.back().text.endsWith(QLatin1Char(' '));
        if (!producedNothing || blockOpenForSpace)
            out += QLatin1Char(' ');
    }
    return out;
}

void HTMLPasteImporter::ImportState::appendText(const QString& raw)
{
    const QString text = decodeEntities(raw);
    const WhiteSpace mode = currentWhiteSpace();
    if (mode == WhiteSpace::collapse) {
        appendSpan(collapse(text));
        return;
    }
    QString body = text;
    if (mode == WhiteSpace::preserve) {
        const Frame* f = whiteSpaceFrame();
        if (f && f->tag == QStringLiteral("pre") && body.startsWith(QLatin1Char('\n')) && m_spans.isEmpty()
            && m_blocks.size() == f->blockCountAtOpen)
            body = body.mid(1);
    }
    const QStringList segments = body.split(QLatin1Char('\n'));
    for (qsizetype k = 0; k < segments.size(); ++k) {
        if (k > 0) {
            m_sawBlockBoundary = true;
            closeBlock(true);
        }
        appendSpan(mode == WhiteSpace::preserve ? segments[k] : collapse(segments[k]));
    }
}

void HTMLPasteImporter::ImportState::closeBlock(bool force)
{
    if (currentWhiteSpace() != WhiteSpace::preserve) {
        while (!m_spans.isEmpty() && m_spans.back().text.endsWith(QLatin1Char(' '))) {
            m_spans.back().text.chop(1);
            if (!m_spans.back().text.isEmpty())
                break;
            m_spans.removeLast();
        }
    }
    const bool hasText = std::any_of(m_spans.begin(), m_spans.end(), [](const InlineSpan& s) { return !s.text.isEmpty(); });
    if (hasText || force) {
        const Kind kind = blockKind();
        Block b = Block::make(kind.type, m_spans, kind.indent);
        b.textStyle = kind.style;
        std::optional<bool> checked = m_pendingCheckbox;
        if (!checked && kind.listItem) {
            for (auto it = m_frames.crbegin(); it != m_frames.crend(); ++it) {
                if (it->tag == QStringLiteral("li")) {
                    checked = it->ariaChecked;
                    break;
                }
            }
        }
        if (kind.listItem && checked) {
            b.type = BlockType::checklist;
            b.metadata.isChecked = *checked;
        } else if (currentWhiteSpace() != WhiteSpace::preserve && kind.style == TextStyle::body) {
            if (auto box = RichTextPaster::checkboxPrefix(b.text(), kind.listItem)) {
                int cut = box->second;
                while (cut > 0 && !b.spans.isEmpty()) {
                    if (b.spans.front().text.size() <= cut) {
                        cut -= int(b.spans.front().text.size());
                        b.spans.removeFirst();
                    } else {
                        b.spans.front().text = b.spans.front().text.mid(cut);
                        cut = 0;
                    }
                }
                b.type = BlockType::checklist;
                b.metadata.isChecked = box->first;
            }
        }
        if (b.type == BlockType::checklist) {
            b.textStyle = TextStyle::body;
            b.indent = kind.listItem ? kind.indent : 0;
        }
        m_blocks.append(b);
        const QString text = b.text();
        m_codeLineFlags.append(text.isEmpty() ? std::nullopt : std::optional<bool>(RichTextPaster::isCodeOnlyParagraph(b)));
    }
    m_spans.clear();
    m_pendingCheckbox.reset();
}

void HTMLPasteImporter::ImportState::handleOpen(const ParsedTag& tag)
{
    if (m_skipDepth > 0) {
        if (m_skipTag && tag.name == *m_skipTag && !tag.isSelfClosing)
            ++m_skipDepth;
        return;
    }
    if (skippedElements().contains(tag.name)) {
        if (!tag.isSelfClosing) {
            m_skipDepth = 1;
            m_skipTag = tag.name;
        }
        return;
    }
    if (tag.name == QStringLiteral("br")) {
        m_sawBlockBoundary = true;
        closeBlock(true);
        return;
    }
    if (tag.name == QStringLiteral("input")) {
        const bool inItem = std::any_of(m_frames.begin(), m_frames.end(), [](const Frame& f) { return f.tag == QStringLiteral("li"); });
        if (tag.attributes.value(QStringLiteral("type")).toLower() == QStringLiteral("checkbox") && inItem)
            m_pendingCheckbox = tag.attributes.contains(QStringLiteral("checked"));
        return;
    }
    if (tag.name == QStringLiteral("hr")) {
        m_sawBlockBoundary = true;
        closeBlock(false);
        return;
    }
    if (voidElements().contains(tag.name))
        return;

    Frame frame;
    frame.tag = tag.name;
    const QString& n = tag.name;
    if (n == QStringLiteral("b") || n == QStringLiteral("strong"))
        frame.adds.insert(InlineStyle::bold);
    else if (n == QStringLiteral("i") || n == QStringLiteral("em") || n == QStringLiteral("cite") || n == QStringLiteral("dfn") || n == QStringLiteral("var"))
        frame.adds.insert(InlineStyle::italic);
    else if (n == QStringLiteral("u") || n == QStringLiteral("ins"))
        frame.adds.insert(InlineStyle::underline);
    else if (n == QStringLiteral("s") || n == QStringLiteral("del") || n == QStringLiteral("strike"))
        frame.adds.insert(InlineStyle::strikethrough);
    else if (n == QStringLiteral("code") || n == QStringLiteral("tt") || n == QStringLiteral("kbd") || n == QStringLiteral("samp"))
        frame.adds.insert(InlineStyle::code);
    else if (n == QStringLiteral("pre")) {
        frame.adds.insert(InlineStyle::code);
        frame.whiteSpace = WhiteSpace::preserve;
    } else if (n == QStringLiteral("mark"))
        frame.adds.insert(InlineStyle::highlight);
    else if (n == QStringLiteral("h4") || n == QStringLiteral("h5") || n == QStringLiteral("h6") || n == QStringLiteral("th"))
        frame.adds.insert(InlineStyle::bold);
    else if (n == QStringLiteral("a")) {
        frame.isAnchor = true;
        const QString href = tag.attributes.value(QStringLiteral("href")).trimmed();
        if (auto url = Url::parse(href); url && RichTextDocument::isAllowedLink(*url))
            frame.link = url;
    } else if (n == QStringLiteral("li")) {
        if (tag.attributes.value(QStringLiteral("role")).toLower() == QStringLiteral("checkbox"))
            frame.ariaChecked = tag.attributes.value(QStringLiteral("aria-checked")).toLower() == QStringLiteral("true");
    }
    if (auto style = tag.attributes.constFind(QStringLiteral("style")); style != tag.attributes.constEnd())
        applyStyle(frame, *style);

    if (blockElements().contains(n)) {
        m_sawBlockBoundary = true;
        closeBlock(false);
        frame.blockCountAtOpen = int(m_blocks.size());
    } else if (n == QStringLiteral("td") || n == QStringLiteral("th")) {
        if (!m_spans.isEmpty())
            appendText(QStringLiteral(" "));
    }
    if (!tag.isSelfClosing && m_frames.size() < maximumFrameDepth)
        m_frames.append(frame);
}

void HTMLPasteImporter::ImportState::handleClose(const ParsedTag& tag)
{
    if (m_skipDepth > 0) {
        if (m_skipTag && tag.name == *m_skipTag && --m_skipDepth == 0)
            m_skipTag.reset();
        return;
    }
    int index = -1;
    for (int k = int(m_frames.size()) - 1; k >= 0; --k) {
        if (m_frames[k].tag == tag.name) {
            index = k;
            break;
        }
    }
    if (index < 0)
        return;
    if (blockElements().contains(tag.name)) {
        const bool force = m_blocks.size() == m_frames[index].blockCountAtOpen && m_spans.isEmpty() && textBlockElements().contains(tag.name);
        closeBlock(force);
    }
    m_frames.resize(index);
}

std::optional<RichTextDocument> HTMLPasteImporter::ImportState::finish()
{
    closeBlock(false);
    const bool anyText = std::any_of(m_blocks.begin(), m_blocks.end(), [](const Block& b) { return !b.text().isEmpty(); });
    if (!anyText)
        return std::nullopt;
    RichTextDocument doc;
    if (m_sawBlockBoundary) {
        doc.blocks = RichTextPaster::mergeCodeRuns(m_blocks, m_codeLineFlags);
    } else {
        Block b = Block::make();
        for (const Block& emitted : m_blocks)
            b.spans.append(emitted.spans);
        doc.blocks.append(b);
    }
    return doc;
}

std::optional<RichTextDocument> HTMLPasteImporter::blocks(const QString& html)
{
    ImportState state;
    state.feed(normaliseBreaks(html));
    return state.finish();
}

std::optional<RichTextDocument> HTMLPasteImporter::blocks(const QByteArray& htmlData)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    return blocks(QString(decoder.decode(htmlData)));
}

} // namespace tev
