/*
 * Reads the whole definition into one JSON value, which callers then query record by record
 * through small accessors. Those accessors first run requireObject, so a bad record fails the same
 * way in each. The optional ones use find() and fall back to a default only when the key is
 * absent, while the required ones let at() throw. Nothing is kept between calls, and errors leave
 * as exceptions.
 */
#include "window/interface/ui_definition.h"

#include <QFile>

#include <stdexcept>

namespace tesk::ui {

Json loadInterfaceDefinition(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("Cannot open the interface definition " + path.toStdString());
    if (file.size() > maximumDefinitionBytes)
        throw std::runtime_error("The interface definition " + path.toStdString() + " is too large");
    // One byte past the limit is asked for: a file that grew after the size check then yields
    // 16777217 bytes and is refused, instead of being cut off and parsed as a fragment.
    const QByteArray bytes = file.read(maximumDefinitionBytes + 1);
    if (bytes.size() > maximumDefinitionBytes)
        throw std::runtime_error("The interface definition " + path.toStdString() + " is too large");
    Json definition = Json::parse(bytes.begin(), bytes.end());
    requireObject(definition);
    (void)definition.at("menus").get_ref<const Json::array_t&>();
    (void)definition.at("toolbars").get_ref<const Json::array_t&>();
    return definition;
}

void requireObject(const Json& record)
{
    if (!record.is_object())
        (void)record.at("id");  // at() on anything but an object raises the library's type error
}

QString optionalText(const Json& record, const char* key)
{
    requireObject(record);
    const auto found = record.find(key);
    if (found == record.end())
        return {};
    return QString::fromStdString(found->get_ref<const std::string&>());
}

int optionalInteger(const Json& record, const char* key)
{
    requireObject(record);
    const auto found = record.find(key);
    if (found == record.end())
        return 0;
    // Called only for the type error it raises: without it, get<int>() would quietly turn 3.7 into
    // 3.
    if (!found->is_number_integer())
        (void)found->get_ref<const Json::number_integer_t&>();
    return found->get<int>();
}

bool optionalFlag(const Json& record, const char* key)
{
    requireObject(record);
    const auto found = record.find(key);
    if (found == record.end())
        return false;
    return found->get_ref<const bool&>();
}

QString requiredText(const Json& record, const char* key)
{
    requireObject(record);
    return QString::fromStdString(record.at(key).get_ref<const std::string&>());
}

int requiredInteger(const Json& record, const char* key)
{
    requireObject(record);
    const Json& value = record.at(key);
    if (!value.is_number_integer())
        (void)value.get_ref<const Json::number_integer_t&>();
    return value.get<int>();
}

const Json* nonEmptyChildren(const Json& record, bool allowNull)
{
    requireObject(record);
    const auto found = record.find("children");
    if (found == record.end() || (allowNull && found->is_null()))
        return nullptr;
    const auto& children = found->get_ref<const Json::array_t&>();
    // The pointer leads into record itself, so it is usable only while that record lives
    // unchanged.
    return children.empty() ? nullptr : &*found;
}

}
