#pragma once
// Reading the interface definition "ui.json": the file itself and the checked access to its records.
// A required key that is missing, a present key of the wrong type (null included) or a record that is not an
// object raises the JSON library's exception.
#include <QString>

#include <string>

#include "model/json.h"

namespace tesk::ui {

// Files larger than this are refused before they are read.
inline constexpr qint64 maximumDefinitionBytes = 16 * 1024 * 1024;

// The parsed top-level object of the file at path; throws when it cannot be read or parsed, or when
// "menus" or "toolbars" is not an array.
Json loadInterfaceDefinition(const QString& path);

// Throws unless record is an object.
void requireObject(const Json& record);

// Optional keys of an item record, with their defaults when absent.
QString optionalText(const Json& record, const char* key);
int optionalInteger(const Json& record, const char* key);
bool optionalFlag(const Json& record, const char* key);

// Required keys.
QString requiredText(const Json& record, const char* key);
int requiredInteger(const Json& record, const char* key);

// The record's "children" when it is a non-empty array, else null. allowNull lets a present null count as
// no children (menu-bar records); otherwise a present null is a type error.
const Json* nonEmptyChildren(const Json& record, bool allowNull = false);

// Whether an item's id is the given one.
inline bool isId(const QString& id, const char* text)
{
    return id == QLatin1String(text);
}

}
