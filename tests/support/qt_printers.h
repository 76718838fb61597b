/*
 * Gives GoogleTest PrintTo overloads in the global namespace, where argument-dependent lookup
 * finds them beside the Qt types.
 */
#pragma once

// Lets GoogleTest print Qt values readably in failure messages.
#include <QRect>
#include <QString>
#include <QStringList>
#include <ostream>

inline void PrintTo(const QString& text, std::ostream* out) {
  *out << '"' << text.toStdString() << '"';
}

inline void PrintTo(const QStringList& texts, std::ostream* out) {
  *out << '{' << texts.join(QStringLiteral(", ")).toStdString() << '}';
}

// Position, then size: (1, 2 30x40).
inline void PrintTo(const QRect& rect, std::ostream* out) {
  *out << '(' << rect.x() << ", " << rect.y() << ' ' << rect.width() << 'x' << rect.height() << ')';
}
