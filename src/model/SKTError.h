#pragma once
// The one error value of the graphics core.
#include <QString>

inline const QString SKTErrorDomain = QStringLiteral("SketchErrorDomain");

// Codes in use.
enum SKTErrorCode {
    SKTUnknownPasteboardReadError = 2, // pasteboard data hold no array of graphics
    SKTImageForEmptyBoundsError = 3,   // an image of graphics with empty drawing bounds
};

struct SKTError
{
    QString domain;
    int code = 0;
    QString localizedDescription;
    QString localizedFailureReason;
};

// Texts from the "SKTError" table ("description<code>", "failureReason<code>"),
// with English fallbacks.
SKTError SKTErrorForCode(int code);
