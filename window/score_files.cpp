/*
 * Loads a score from a path and reports failures as one exception type, ScoreTaskError, whose
 * raise and clone follow the pattern Qt uses to carry exceptions between threads. The other two
 * functions stand apart from loading: one filters paths by extension, the other joins the notices
 * stored in a document.
 */
#include "window/score_files.h"

#include <QFileInfo>
#include <QStringList>

#include <array>
#include <exception>
#include <utility>

#include "formats/gp/read_score.h"
#include "model/score.h"

// A null message becomes an empty one, since a std::string must not be built from a null pointer.
ScoreTaskError::ScoreTaskError(const char* message, tesk::Json&& details)
    : message(message != nullptr ? message : ""), details(std::move(details))
{
}

ScoreTaskError::ScoreTaskError(const ScoreTaskError& other) = default;

ScoreTaskError::~ScoreTaskError() = default;

const char* ScoreTaskError::what() const noexcept
{
    return message.c_str();
}

void ScoreTaskError::raise() const
{
    throw *this;
}

ScoreTaskError* ScoreTaskError::clone() const
{
    // The caller owns the copy.
    return new ScoreTaskError(*this);
}

namespace tesk::scoreFiles {

bool acceptedForOpening(const QString& path)
{
    static constexpr std::array<const char*, 7> suffixes{"gp", "gpx", "gp7", "gp8", "gp3", "gp4", "gp5"};
    // Only the part after the last dot counts, in any case: "Song.GP5" is accepted, "song.gp.bak"
    // is not.
    const QString suffix = QFileInfo(path).suffix().toLower();
    for (const char* accepted : suffixes)
        if (suffix == QLatin1String(accepted))
            return true;
    return false;
}

std::shared_ptr<Score> loadScore(const QString& path)
{
    try {
        return std::make_shared<Score>(gp::readFile(path));
    } catch (const ScoreTaskError&) {
        // Passed on unchanged, because the handler below would replace its details with an empty
        // object.
        throw;
    } catch (const std::exception& error) {
        throw ScoreTaskError(error.what(), Json::object());
    }
}

std::optional<QString> importNoticeText(const Json& document)
{
    if (!document.is_object())
        return std::nullopt;
    const auto found = document.find("importNotices");
    // No entry gives no text at all, while an empty list gives an empty string.
    if (found == document.end())
        return std::nullopt;
    QStringList parts;
    for (const Json& notice : *found)
        parts << QString::fromStdString(notice.get<std::string>());
    return parts.join(QLatin1Char(' '));
}

}
