#include "Gbk.h"

#include <QStringDecoder>

#include <cerrno>
#include <iconv.h>
#include <stdexcept>

namespace folioman::win {

namespace {

class Iconv
{
public:
    Iconv(const char *to, const char *from) : m_cd(iconv_open(to, from))
    {
        if (m_cd == reinterpret_cast<iconv_t>(-1))
            throw std::runtime_error("iconv cannot convert between GBK and UTF-8");
    }
    ~Iconv() { iconv_close(m_cd); }
    Iconv(const Iconv &) = delete;
    Iconv &operator=(const Iconv &) = delete;

    // Converts one piece; answers false when the input could not be converted.
    bool convert(const QByteArray &in, QByteArray &out)
    {
        iconv(m_cd, nullptr, nullptr, nullptr, nullptr);
        char buf[64];
        char *src = const_cast<char *>(in.constData());
        size_t srcLeft = size_t(in.size());
        while (srcLeft > 0) {
            char *dst = buf;
            size_t dstLeft = sizeof buf;
            const size_t r = iconv(m_cd, &src, &srcLeft, &dst, &dstLeft);
            out.append(buf, int(dst - buf));
            if (r == size_t(-1) && errno != E2BIG)
                return false;
        }
        char *dst = buf;
        size_t dstLeft = sizeof buf;
        iconv(m_cd, nullptr, nullptr, &dst, &dstLeft);
        out.append(buf, int(dst - buf));
        return true;
    }

private:
    iconv_t m_cd;
};

// GBK bytes of one character (a code point given as UTF-8), or empty when GBK lacks it.
QByteArray gbkOfChar(Iconv &cv, const QString &ch)
{
    QByteArray out;
    if (!cv.convert(ch.toUtf8(), out))
        return {};
    return out;
}

template <typename F>
void forEachChar(const QString &text, F &&f)
{
    for (qsizetype i = 0; i < text.size();) {
        const qsizetype len = (text.at(i).isHighSurrogate() && i + 1 < text.size() &&
                               text.at(i + 1).isLowSurrogate())
                                  ? 2
                                  : 1;
        if (!f(text.mid(i, len)))
            return;
        i += len;
    }
}

} // namespace

QByteArray toGbk(const QString &text, bool *ok)
{
    if (ok)
        *ok = true;
    QByteArray out;
    out.reserve(text.size() * 2);
    Iconv cv("GBK", "UTF-8");
    // Fast path: the whole text at once; fall back to one character at a time on failure.
    if (cv.convert(text.toUtf8(), out))
        return out;
    out.clear();
    forEachChar(text, [&](const QString &ch) {
        const QByteArray b = gbkOfChar(cv, ch);
        if (b.isEmpty()) {
            out += '?';
            if (ok)
                *ok = false;
        } else {
            out += b;
        }
        return true;
    });
    return out;
}

QString fromGbk(const QByteArray &bytes)
{
    Iconv cv("UTF-8", "GBK");
    QByteArray out;
    if (cv.convert(bytes, out))
        return QString::fromUtf8(out);
    // Walk byte by byte: a lead byte 0x81..0xFE takes the next byte with it.
    QString text;
    for (qsizetype i = 0; i < bytes.size();) {
        const uchar b = uchar(bytes.at(i));
        const qsizetype len = (b >= 0x81 && b <= 0xFE && i + 1 < bytes.size()) ? 2 : 1;
        QByteArray piece;
        if (cv.convert(bytes.mid(i, len), piece) && !piece.isEmpty())
            text += QString::fromUtf8(piece);
        else
            text += QChar(0xFFFD);
        i += len;
    }
    return text;
}

int gbkLength(const QString &text)
{
    return int(toGbk(text).size());
}

QByteArray gbkLeft(const QString &text, int maxBytes)
{
    QByteArray out;
    Iconv cv("GBK", "UTF-8");
    forEachChar(text, [&](const QString &ch) {
        QByteArray b = gbkOfChar(cv, ch);
        if (b.isEmpty())
            b = "?";
        if (out.size() + b.size() > maxBytes)
            return false;
        out += b;
        return true;
    });
    return out;
}

bool isValidUtf8(const QByteArray &bytes)
{
    QStringDecoder dec(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString s = dec(bytes);
    return !dec.hasError();
}

} // namespace folioman::win
