#pragma once
// Dialog units to pixels. A dialog unit is a quarter of the font's average
// character width horizontally and an eighth of its character height vertically,
// so a template keeps its proportions whatever font the desktop uses.

struct DialogBaseUnits
{
    int nCharWidth;   // average width of a character, in pixels
    int nCharHeight;  // height of a line of text, in pixels
};

struct PixelRect
{
    int x, y, cx, cy;
};

// Rounds to the nearest pixel, halves away from zero, as a dialog manager does.
constexpr int ScaleRounded(int value, int numerator, int denominator)
{
    const long long product = static_cast<long long>(value) * numerator;
    const long long half = denominator / 2;
    return static_cast<int>(product >= 0 ? (product + half) / denominator : (product - half) / denominator);
}

constexpr int DialogUnitsToPixelsX(int x, const DialogBaseUnits& base)
{
    return ScaleRounded(x, base.nCharWidth, 4);
}

constexpr int DialogUnitsToPixelsY(int y, const DialogBaseUnits& base)
{
    return ScaleRounded(y, base.nCharHeight, 8);
}

constexpr PixelRect DialogUnitsToPixels(int x, int y, int cx, int cy, const DialogBaseUnits& base)
{
    return {DialogUnitsToPixelsX(x, base), DialogUnitsToPixelsY(y, base), DialogUnitsToPixelsX(cx, base),
            DialogUnitsToPixelsY(cy, base)};
}

// The average character width from the width of the 52 Latin letters, the way
// dialog managers have always measured it.
constexpr int AverageCharWidth(int nAlphabetWidth)
{
    return (nAlphabetWidth / 26 + 1) / 2;
}
