#pragma once

#include "kit/ShadowStyle.h"

#include <QRectF>

class QPainter;

namespace nuvora::ShadowCache {

// Paints `shadow` of the continuous rounded rectangle `shape` (corner `radius`)
// through `painter`, at the painter's device pixel ratio. The blurred picture is
// made once per corner, blur, colour and pixel ratio and kept in a small cache: a
// plate larger than its corners is drawn in nine slices from one picture of a
// small plate, so any size costs the same; a small plate gets a picture of its own
// size. The shadow's opacity is applied when drawing, so animating it costs no new
// picture.
void paint(QPainter &painter, const QRectF &shape, qreal radius, const ShadowStyle &shadow);

// The pictures kept now, and forgetting them all (for tests).
int cachedPictures();
void forgetPictures();

} // namespace nuvora::ShadowCache
