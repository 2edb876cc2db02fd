#include "formats/gp/gpif_limits.h"

#include <QString>
#include <QStringConverter>
#include <QStringDecoder>

#include <stdexcept>

namespace tesk::gp {

namespace {

// Walks the markup as code units (bytes, or UTF-16 units once decoded) and counts, for every start tag, the
// equals signs outside quoted values: one per attribute in well-formed markup. Comments, CDATA sections and
// processing instructions are stepped over, so text that only looks like a tag is not counted.
template <typename Unit>
class MarkupScan {
public:
    MarkupScan(const Unit* units, qsizetype size)
        : units_(units)
        , size_(size)
    {
    }

    void run()
    {
        std::int64_t total = 0;
        qsizetype at = 0;
        while (at < size_) {
            if (unit(at) != '<') {
                ++at;
                continue;
            }
            if (startsWith(at, "<!--")) {
                at = after(at + 4, "-->");
                continue;
            }
            if (startsWith(at, "<![CDATA[")) {
                at = after(at + 9, "]]>");
                continue;
            }
            if (startsWith(at, "<?")) {
                at = after(at + 2, "?>");
                continue;
            }
            const bool startTag = unit(at + 1) != '/' && unit(at + 1) != '!';
            int attributes = 0;
            char32_t quote = 0;
            for (++at; at < size_; ++at) {
                const char32_t c = unit(at);
                if (quote != 0) {
                    if (c == quote)
                        quote = 0;
                } else if (c == '"' || c == '\'') {
                    quote = c;
                } else if (c == '=') {
                    ++attributes;
                } else if (c == '>') {
                    ++at;
                    break;
                }
            }
            if (!startTag)
                continue;
            if (attributes > maxGpifAttributesPerElement)
                throw std::runtime_error(tooManyGpifAttributesPerElement);
            total += attributes;
            if (total > maxGpifAttributes)
                throw std::runtime_error(tooManyGpifAttributes);
        }
    }

private:
    char32_t unit(qsizetype at) const { return at < size_ ? char32_t(units_[at]) : 0; }

    bool startsWith(qsizetype at, const char* text) const
    {
        for (; *text != '\0'; ++text, ++at) {
            if (unit(at) != char32_t(static_cast<unsigned char>(*text)))
                return false;
        }
        return true;
    }

    // The position just past the first `end` at or after `at`, or the end of the markup.
    qsizetype after(qsizetype at, const char* end) const
    {
        for (; at < size_; ++at) {
            if (startsWith(at, end))
                return at + qsizetype(std::char_traits<char>::length(end));
        }
        return size_;
    }

    const Unit* units_;
    qsizetype size_;
};

}

void checkGpifMarkup(const QByteArray& xml)
{
    // The reader takes UTF-16 and UTF-32 from a byte order mark or from the zero bytes around the first "<";
    // their markup characters are whole code units only once decoded.
    const std::optional<QStringConverter::Encoding> encoding = QStringConverter::encodingForData(xml, u'<');
    if (encoding && *encoding != QStringConverter::Utf8) {
        QStringDecoder decode(*encoding);
        const QString text = decode(xml);
        MarkupScan<char16_t>(reinterpret_cast<const char16_t*>(text.utf16()), text.size()).run();
        return;
    }
    MarkupScan<unsigned char>(reinterpret_cast<const unsigned char*>(xml.constData()), xml.size()).run();
}

}
