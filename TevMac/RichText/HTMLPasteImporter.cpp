#include "TevMac/RichText/HTMLPasteImporter.h"

#include "TevMac/RichText/HTMLNamedReferences.h"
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
    // A numeric reference is looked for within 12 characters of its "&" (at most ten
    // between "&" and ";"); a named one within the longest name of the table. The search
    // for ";" stops there, so text full of bare "&" stays linear.
    constexpr qsizetype numericWindow = 12;
    constexpr qsizetype namedWindow = longestNamedReference + 2;
    QString out;
    out.reserve(text.size());
    qsizetype i = 0;
    const qsizetype n = text.size();
    const QChar* data = text.constData();
    while (i < n) {
        const qsizetype amp = text.indexOf(QLatin1Char('&'), i);
        if (amp < 0) {
            out.append(data + i, n - i);
            break;
        }
        out.append(data + i, amp - i);
        i = amp;
        const bool numeric = i + 1 < n && data[i + 1] == QLatin1Char('#');
        const qsizetype limit = std::min(n, i + (numeric ? numericWindow : namedWindow));
        qsizetype semicolon = -1;
        for (qsizetype k = i + 1; k < limit; ++k) {
            if (data[k] == QLatin1Char(';')) {
                semicolon = k;
                break;
            }
        }
        char32_t value[2] = {0, 0};
        if (semicolon > 0) {
            const QStringView name(data + i + 1, semicolon - i - 1);
            if (numeric) {
                const bool hex = name.size() > 1 && (name[1] == QLatin1Char('x') || name[1] == QLatin1Char('X'));
                const QStringView digits = name.mid(hex ? 2 : 1);
                bool ok = !digits.isEmpty();
                for (QChar d : digits)
                    ok = ok && d.unicode() < 0x80 && (hex ? isxdigit(d.toLatin1()) : isdigit(d.toLatin1()));
                quint64 v = 0;
                if (ok)
                    v = digits.toULongLong(&ok, hex ? 16 : 10);
                if (ok && v <= 0x10FFFF && !(v >= 0xD800 && v <= 0xDFFF) && v != 0)
                    value[0] = char32_t(v);
            } else if (auto reference = lookUpNamedReference(name)) {
                value[0] = reference->first;
                value[1] = reference->second;
            }
        }
        if (value[0] != 0) {
            for (char32_t cp : value) {
                if (cp == 0)
                    break;
                if (QChar::requiresSurrogates(cp)) {
                    out.append(QChar(QChar::highSurrogate(cp)));
                    out.append(QChar(QChar::lowSurrogate(cp)));
                } else {
                    out.append(QChar(char16_t(cp)));
                }
            }
            i = semicolon + 1;
        } else {
            out.append(QLatin1Char('&'));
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

const HTMLPasteImporter::ImportState::FrameContext& HTMLPasteImporter::ImportState::context() const
{
    static const FrameContext outside;
    return m_contexts.isEmpty() ? outside : m_contexts.back();
}

void HTMLPasteImporter::ImportState::pushFrame(Frame frame)
{
    // Each frame carries what the stack up to it implies, so reading the context of text
    // costs the same however deep the stack (unclosed elements pile up in real pages).
    FrameContext c = context();
    const int index = int(m_frames.size());
    for (InlineStyle s : frame.adds.ordered())
        c.styles.insert(s);
    for (InlineStyle s : frame.removes.ordered())
        c.styles.remove(s);
    if (frame.whiteSpace)
        c.whiteSpaceFrame = index;
    if (frame.isAnchor)
        c.anchorFrame = index;
    if (frame.tag == QStringLiteral("li")) {
        c.itemFrame = index;
        c.itemLists = c.lists;
        c.itemListOrdered = c.innermostListOrdered;
    } else if (frame.tag == QStringLiteral("ul") || frame.tag == QStringLiteral("ol")) {
        ++c.lists;
        c.innermostListOrdered = frame.tag == QStringLiteral("ol");
    } else if (frame.tag == QStringLiteral("h1")) {
        c.heading = TextStyle::title;
    } else if (frame.tag == QStringLiteral("h2") || frame.tag == QStringLiteral("h3")) {
        c.heading = TextStyle::heading;
    }
    ++m_openCounts[frame.tag];
    m_frames.append(std::move(frame));
    m_contexts.append(c);
}

void HTMLPasteImporter::ImportState::popFrames(int count)
{
    while (m_frames.size() > count) {
        if (--m_openCounts[m_frames.back().tag] == 0)
            m_openCounts.remove(m_frames.back().tag);
        m_frames.removeLast();
        m_contexts.removeLast();
    }
}

const HTMLPasteImporter::Frame* HTMLPasteImporter::ImportState::whiteSpaceFrame() const
{
    const int index = context().whiteSpaceFrame;
    return index >= 0 ? &m_frames[index] : nullptr;
}

HTMLPasteImporter::WhiteSpace HTMLPasteImporter::ImportState::currentWhiteSpace() const
{
    const Frame* f = whiteSpaceFrame();
    return f ? *f->whiteSpace : WhiteSpace::collapse;
}

HTMLPasteImporter::ImportState::Kind HTMLPasteImporter::ImportState::blockKind() const
{
    const FrameContext& c = context();
    Kind kind;
    if (c.itemFrame >= 0) {
        kind.listItem = true;
        kind.type = c.itemLists > 0 && c.itemListOrdered ? BlockType::numberedList : BlockType::bulletList;
        kind.indent = std::clamp(c.itemLists - 1, 0, 4);
        return kind;
    }
    if (c.heading)
        kind.style = *c.heading;
    return kind;
}

InlineStyleSet HTMLPasteImporter::ImportState::currentStyles() const
{
    InlineStyleSet styles = context().styles;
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
    const int index = context().anchorFrame;
    return index >= 0 ? m_frames[index].link : std::nullopt;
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
            checked = m_frames[context().itemFrame].ariaChecked;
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
        const bool inItem = context().itemFrame >= 0;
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
        pushFrame(std::move(frame));
}

void HTMLPasteImporter::ImportState::handleClose(const ParsedTag& tag)
{
    if (m_skipDepth > 0) {
        if (m_skipTag && tag.name == *m_skipTag && --m_skipDepth == 0)
            m_skipTag.reset();
        return;
    }
    if (!m_openCounts.contains(tag.name))
        return;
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
    popFrames(index);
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
