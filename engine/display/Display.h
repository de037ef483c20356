#pragma once

// The display module: a retained 2D display list over QGraphicsScene in logical stage points.
//
//   Stage          the 1280 x 720 root; fitting to a window (fitViewport), headless frames
//                  (renderToImage), touch processing (processTouches / injectTouch)
//   StageView      the window widget: fitted stage with black bars, GL or raster viewport,
//                  mouse as touch 0 and QTouchEvent multi-touch
//   DisplayObject  the tree node: x, y, pivot, rotation (radians, clockwise), scale, alpha,
//                  visible, touchable, bounds, local/global conversion, hit-testing, clip
//                  rectangle, mask, colour filter, dispose
//   Sprite         container;  Quad  coloured rectangle;  Image  texture (or pixmap);
//   TextField      plain text box;  Button  pressable picture ("triggered");
//   MovieClip      frames at a frame rate ("complete");  QuadBatch  many pictures, one item;
//   RenderTexture  draw objects into a texture;  ColorMatrixFilter  colour filter (grey etc.)
//   Touch, TouchEvent  touches delivered as a bubbling "touch" event
//   Texture        pixmap or atlas region with a trimmed frame
//   OpaqueCover    something known to paint a device rectangle opaque (no background under it)

#include "engine/display/Button.h"
#include "engine/display/ColorMatrixFilter.h"
#include "engine/display/DisplayObject.h"
#include "engine/display/Image.h"
#include "engine/display/MovieClip.h"
#include "engine/display/OpaqueCover.h"
#include "engine/display/Quad.h"
#include "engine/display/QuadBatch.h"
#include "engine/display/RenderTexture.h"
#include "engine/display/Sprite.h"
#include "engine/display/Stage.h"
#include "engine/display/StageView.h"
#include "engine/display/TextField.h"
#include "engine/display/Texture.h"
#include "engine/display/Touch.h"
#include "engine/display/TouchEvent.h"
