#pragma once

#include "Platform/Foundation/Result.h"
#include "TevMac/RichText/RichTextDocument.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>

namespace tev {

// The only reader and writer of the document JSON (notes' and journal answers'
// `documentJSON`, and the documents exchanged by sync). Output is canonical: compact,
// keys sorted, the same document always gives the same bytes. Blocks and spans keep
// every key, name and link text this build does not understand.
class RichTextDocumentSerializer {
public:
    struct SerializationError {
        enum class Kind { encodingFailed, decodingFailed, unsupportedSchemaVersion, emptyData };
        Kind kind = Kind::decodingFailed;
        QString underlying;      // the coder's own description, for the two coder failures
        std::int64_t version = 0; // for unsupportedSchemaVersion

        QString description() const;
        Error toError() const;
    };

    struct PreparedContent {
        QByteArray documentJSON;
        QString plainText;
    };

    // Posted (no object) by the row writers when a document cannot be encoded.
    static inline const QString documentSerializationFailedNotification = QStringLiteral("Tev.documentSerializationFailed");

    // Nothing when encoding failed twice (reported, never thrown).
    static std::optional<QByteArray> encode(const RichTextDocument& document);
    // The normalised document, or the failure; `detail` receives the typed failure.
    static Result<RichTextDocument> decode(const QByteArray& data, SerializationError* detail = nullptr);
    // Empty paragraphs (no spans, no foreign fields) lose their indent.
    static RichTextDocument normalize(RichTextDocument document);

    // Element forms shared with the pasteboard's note-blocks flavour.
    static QJsonObject encodeBlock(const Block& block);
    static QJsonObject encodeSpan(const InlineSpan& span);
    // A failure message on malformed elements.
    static Result<Block> decodeBlock(const QJsonValue& value);
    static Result<InlineSpan> decodeSpan(const QJsonValue& value);
};

} // namespace tev
