/*
 * Joins and splits the notice at newlines, so a text that ends in a newline is stored with an
 * empty last line.
 */
#include "model/song_notice.h"

#include <QStringList>

namespace tesk::information {

QString noticeText(const Json& song)
{
    QStringList lines;
    for (const Json& line : song.at("notice"))
        lines << QString::fromStdString(line.get<std::string>());
    return lines.join(QLatin1Char('\n'));
}

void setNotice(Json& song, const QString& text)
{
    // The key is tested first because noticeText() throws without it.
    if (song.is_object() && song.contains("notice") && noticeText(song) == text)
        return;
    Json lines = Json::array();
    // Splitting an empty text would give one empty line, not none.
    if (!text.isEmpty())
        for (const QString& line : text.split(QLatin1Char('\n')))
            lines.push_back(line.toStdString());
    song["notice"] = std::move(lines);
}

}
