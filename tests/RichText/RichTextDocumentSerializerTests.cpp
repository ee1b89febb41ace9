#include "TevMac/RichText/RichTextDocumentSerializer.h"

#include <QJsonDocument>
#include <limits>
#include <gtest/gtest.h>

using namespace tev;

namespace {

const QString kId = QStringLiteral("6F1E1C2A-3B4D-4E5F-8A9B-0C1D2E3F4A5B");

QByteArray doc(const QByteArray& blocks, const QByteArray& metadata = R"({"schemaVersion":1})")
{
    return R"({"blocks":[)" + blocks + R"(],"metadata":)" + metadata + "}";
}

RichTextDocument decodeOk(const QByteArray& data)
{
    auto result = RichTextDocumentSerializer::decode(data);
    EXPECT_TRUE(result.ok()) << (result.ok() ? "" : result.error().message.toStdString());
    return result.ok() ? result.value() : RichTextDocument{};
}

QByteArray reencode(const QByteArray& data) { return RichTextDocumentSerializer::encode(decodeOk(data)).value_or(QByteArray()); }

} // namespace

TEST(RichTextDocumentSerializer, MinimalBlockGetsDefaultsAndIsWrittenInFull)
{
    const RichTextDocument d = decodeOk(doc(R"({"id":"6f1e1c2a-3b4d-4e5f-8a9b-0c1d2e3f4a5b"})"));
    ASSERT_EQ(d.blocks.size(), 1);
    const Block& b = d.blocks[0];
    EXPECT_EQ(b.type, BlockType::paragraph);
    EXPECT_EQ(b.textStyle, TextStyle::body);
    EXPECT_EQ(b.indent, 0);
    EXPECT_TRUE(b.spans.isEmpty());
    EXPECT_FALSE(b.foreign.has_value());
    EXPECT_EQ(*RichTextDocumentSerializer::encode(d),
              doc(R"({"id":")" + kId.toLatin1() + R"(","indent":0,"metadata":{},"spans":[],"textStyle":"body","type":"paragraph"})"));
}

TEST(RichTextDocumentSerializer, ForeignFieldsSurviveByteForByte)
{
    const QByteArray stored = doc(
        R"({"future":{"z":[1,2.5,null,true],"a":"x"},"id":")" + kId.toLatin1()
        + R"(","indent":3,"metadata":{"isChecked":true,"pinned":9007199254740993},"spans":[)"
          R"({"extra":1,"highlightColor":"teal","linkURL":"not a url","styles":["italic","highlight","sparkle","link"],"text":"hi"},)"
          R"({"linkURL":"HTTPS://Example.COM/a","styles":["link"],"text":"x"}],"textStyle":"caption","type":"table"})",
        R"({"schemaVersion":1,"sortCheckedItems":false})");
    const RichTextDocument d = decodeOk(stored);
    const Block& b = d.blocks[0];
    ASSERT_TRUE(b.foreign.has_value());
    EXPECT_EQ(b.foreign->type, QStringLiteral("table"));
    EXPECT_EQ(b.indent, 3); // kept through normalisation: the block carries foreign fields
    EXPECT_EQ(b.spans[0].highlightColor, HighlightColor::yellow);
    EXPECT_FALSE(b.spans[0].styles.contains(InlineStyle::link));
    EXPECT_FALSE(b.spans[0].linkURL.has_value());
    // Key order aside (the writer sorts), the bytes come back unchanged.
    const QByteArray canonical = QJsonDocument::fromJson(stored).toJson(QJsonDocument::Compact);
    const QByteArray written = *RichTextDocumentSerializer::encode(d);
    EXPECT_EQ(QJsonDocument::fromJson(written), QJsonDocument::fromJson(canonical));
    EXPECT_TRUE(written.contains(R"("styles":["italic","highlight","sparkle","link"])")) << written.constData();
    EXPECT_TRUE(written.contains(R"("linkURL":"HTTPS:\/\/Example.COM\/a")"));
    EXPECT_TRUE(written.contains("9007199254740993"));
    EXPECT_EQ(reencode(written), written);
}

TEST(RichTextDocumentSerializer, SpanReadingRules)
{
    auto span = [](const QByteArray& json) {
        return decodeOk(doc(R"({"id":")" + kId.toLatin1() + R"(","spans":[)" + json + "]}")).blocks[0].spans[0];
    };
    const InlineSpan dup = span(R"({"text":"a","styles":["bold","glow","bold","glow"]})");
    EXPECT_EQ(dup.styles, (InlineStyleSet{InlineStyle::bold}));
    EXPECT_EQ(dup.foreign->styles, QStringList{"glow"});
    EXPECT_TRUE(RichTextDocumentSerializer::encodeSpan(dup).value("styles") == QJsonArray({"bold", "glow"}));

    const InlineSpan badLink = span(R"({"text":"a","styles":["link","italic"],"linkURL":"a b"})");
    EXPECT_EQ(RichTextDocumentSerializer::encodeSpan(badLink).value("styles"), QJsonArray({"italic", "link"}));
    EXPECT_EQ(RichTextDocumentSerializer::encodeSpan(badLink).value("linkURL"), QJsonValue("a b"));

    InlineSpan unknownColor = span(R"({"text":"a","styles":["highlight"],"highlightColor":"teal"})");
    EXPECT_EQ(RichTextDocumentSerializer::encodeSpan(unknownColor).value("highlightColor"), QJsonValue("teal"));
    unknownColor.highlightColor = HighlightColor::pink;
    EXPECT_EQ(RichTextDocumentSerializer::encodeSpan(unknownColor).value("highlightColor"), QJsonValue("pink"));

    const InlineSpan stray = span(R"({"text":"a","highlightColor":"pink"})");
    EXPECT_FALSE(stray.highlightColor.has_value());
    EXPECT_FALSE(RichTextDocumentSerializer::encodeSpan(stray).contains("highlightColor"));
}

TEST(RichTextDocumentSerializer, MetadataAndNormalisation)
{
    const RichTextDocument d = decodeOk(doc(R"({"id":")" + kId.toLatin1() + R"(","indent":3,"metadata":{"isChecked":"yes"}},)"
                                            R"({"id":"00000000-0000-0000-0000-000000000001","type":"checklist","metadata":{"isChecked":true}})"));
    EXPECT_EQ(d.blocks[0].indent, 0);
    EXPECT_FALSE(d.blocks[0].metadata.isChecked.has_value());
    EXPECT_FALSE(d.blocks[0].foreign.has_value());
    EXPECT_EQ(d.blocks[1].metadata.isChecked, true);
    const QByteArray written = *RichTextDocumentSerializer::encode(d);
    EXPECT_TRUE(written.contains(R"("metadata":{"isChecked":true})"));
    EXPECT_FALSE(written.contains("yes"));

    const RichTextDocument extra = decodeOk(R"({"blocks":[],"metadata":{"schemaVersion":1,"x":1},"top":2})");
    EXPECT_EQ(*RichTextDocumentSerializer::encode(extra), QByteArray(R"({"blocks":[],"metadata":{"schemaVersion":1}})"));
}

TEST(RichTextDocumentSerializer, DecodingFailures)
{
    using Kind = RichTextDocumentSerializer::SerializationError::Kind;
    struct Case {
        const char* name;
        QByteArray data;
        Kind kind;
    };
    const Case cases[] = {
        {"empty", QByteArray(), Kind::emptyData},
        {"empty object", "{}", Kind::decodingFailed},
        {"malformed", "{\"blocks\":[", Kind::decodingFailed},
        {"version 2", doc("", R"({"schemaVersion":2})"), Kind::unsupportedSchemaVersion},
        {"version 5 with bad block", doc(R"({"type":"paragraph"})", R"({"schemaVersion":5})"), Kind::decodingFailed},
        {"indent as string", doc(R"({"id":")" + kId.toLatin1() + R"(","indent":"3"})"), Kind::decodingFailed},
        {"spans as object", doc(R"({"id":")" + kId.toLatin1() + R"(","spans":{}})"), Kind::decodingFailed},
        {"id not a uuid", doc(R"({"id":"{6F1E1C2A-3B4D-4E5F-8A9B-0C1D2E3F4A5B}"})"), Kind::decodingFailed},
        {"lone surrogate", "{\"blocks\":[],\"metadata\":{\"schemaVersion\":1},\"x\":\"\xed\xa0\x80\"}", Kind::decodingFailed},
    };
    for (const Case& c : cases) {
        RichTextDocumentSerializer::SerializationError error;
        auto result = RichTextDocumentSerializer::decode(c.data, &error);
        EXPECT_FALSE(result.ok()) << c.name;
        EXPECT_EQ(error.kind, c.kind) << c.name;
    }
    RichTextDocumentSerializer::SerializationError error;
    (void)RichTextDocumentSerializer::decode(doc("", R"({"schemaVersion":2})"), &error);
    EXPECT_EQ(error.version, 2);
    EXPECT_EQ(error.description(), QStringLiteral("Unsupported document schema version: 2. Please update the app."));

    for (const char* version : {"0", "-3"})
        EXPECT_TRUE(RichTextDocumentSerializer::decode(doc("", QByteArray(R"({"schemaVersion":)") + version + "}")).ok());
}

TEST(RichTextDocumentSerializer, EncodingIsDeterministicAndKeepsOddText)
{
    RichTextDocument d = RichTextDocument::empty();
    d.blocks[0].spans = {InlineSpan(QStringLiteral("a/b \"q\" \u2028 ") + QChar(0xD800) + QStringLiteral(" end"))};
    const QByteArray first = *RichTextDocumentSerializer::encode(d);
    EXPECT_EQ(first, *RichTextDocumentSerializer::encode(d));
    EXPECT_TRUE(first.contains(R"(a\/b \"q\")"));
    // A lone surrogate cannot be stored as UTF-8: it comes back as U+FFFD, the rest intact.
    const RichTextDocument back = decodeOk(first);
    EXPECT_EQ(back.blocks[0].text(), QStringLiteral("a/b \"q\" \u2028 \uFFFD end"));
    EXPECT_EQ(back.blocks[0].id, d.blocks[0].id);
}

TEST(RichTextDocumentSerializer, UnencodableDocumentGivesNothing)
{
    RichTextDocument d = RichTextDocument::empty();
    d.blocks[0].foreign = ForeignBlockFields{{}, {}, {{"bad", QJsonValue(std::numeric_limits<double>::quiet_NaN())}}, {}};
    if (!d.blocks[0].foreign->extraKeys.value("bad").isDouble())
        GTEST_SKIP() << "this Qt build does not keep NaN in a JSON value";
    EXPECT_FALSE(RichTextDocumentSerializer::encode(d).has_value());
}

TEST(RichTextDocumentSerializer, DirectAndTreeReadersAgree)
{
    // A root member with an escaped key sends the decoder down the tree reader; every
    // document must read the same (or fail the same) either way.
    const QByteArray id = kId.toLatin1();
    const QByteArray blocks[] = {
        R"({"id":")" + id + R"(","indent":2.0,"spans":null,"metadata":null,"type":null,"textStyle":"title"})",
        R"({ "id" : ")" + id + R"(" , "spans" : [ {"text":"a","styles":["highlight","sparkle","sparkle"],"highlightColor":null} ] })",
        R"({"id":")" + id + R"(","spans":[{"text":"a","styles":["link"],"linkURL":"not a url"},{"text":"b","linkURL":null}]})",
        R"({"id":")" + id + R"(","spans":[{"text":"a","highlightColor":7}]})",
        R"({"id":")" + id + R"(","metadata":{"isChecked":null,"z":1}})",
        R"({"id":")" + id + R"(","metadata":{"x":1,"x":2},"later":[1],"later":{"b":2}})",
        R"({"id":")" + id + R"(","type":"checklist","type":"bulletList"})",
        R"({"id":")" + id + R"(","spans":[{"text":"a","text":"b"}]})",
        R"({"id":")" + id + R"(","t\u0079pe":"checklist"})",
        R"({"id":")" + id + R"(","indent":2.5})",
        R"({"id":")" + id + R"(","spans":[{"styles":["bold"]}]})",
        R"({"id":")" + id + R"(","spans":{}})",
        R"({"id":"nope"})",
        R"({"type":"paragraph"})",
        // Ids: either case reads; a wrong digit, dash, length or an escape does not (or not directly).
        R"({"id":")" + id.toLower() + R"("})",
        R"({"id":")" + id.left(35) + R"(g"})",
        R"({"id":")" + id.left(8) + "0" + id.mid(9) + R"("})",
        R"({"id":")" + id.left(35) + R"("})",
        R"({"id":")" + id.left(35) + "\\u00" + QByteArray::number(static_cast<unsigned char>(id.at(35)), 16) + R"("})",
        // U+FEFF leading a name, a key or an id is text, kept (or refused) as the tree keeps it.
        R"({"id":")" + id + R"(","type":")" "\xEF\xBB\xBF" R"(checklist","spans":[{"text":"a","styles":[")" "\xEF\xBB\xBF" R"(bold"]}]})",
        R"({"id":")" + id + R"(",")" "\xEF\xBB\xBF" R"(textStyle":"title","metadata":{")" "\xEF\xBB\xBF" R"(isChecked":true}})",
        R"({"id":")" "\xEF\xBB\xBF" + id + R"("})",
    };
    const QByteArray metadata[] = {R"({"schemaVersion":1})", R"({"schemaVersion":1.0,"sortCheckedItems":null,"x":[]})",
                                   R"({"schemaVersion":1,"sortCheckedItems":true,"schemaVersion":1})", R"({"schemaVersion":2})",
                                   R"({"sortCheckedItems":3})"};
    for (const QByteArray& block : blocks) {
        for (const QByteArray& meta : metadata) {
            const QByteArray direct = doc(block, meta);
            QByteArray viaTree = direct;
            viaTree.insert(1, R"("\u0078":0,)");
            SCOPED_TRACE(direct.toStdString());
            const auto a = RichTextDocumentSerializer::decode(direct);
            const auto b = RichTextDocumentSerializer::decode(viaTree);
            ASSERT_EQ(a.ok(), b.ok());
            if (a.ok())
                EXPECT_EQ(a.value(), b.value());
            else
                EXPECT_EQ(a.error().message, b.error().message);
        }
    }
}
