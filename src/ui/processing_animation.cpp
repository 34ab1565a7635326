/*
 * Draws small looping pictures with QPainter instead of playing stored clips. Open selects a clip
 * and rewinds it, the timer calls Advance for each frame, and paintEvent computes the whole
 * picture from clip_ and frame_ alone. Nothing else is kept between frames, so Stop freezes the
 * picture and Play carries on from it.
 */
#include "ui/processing_animation.h"

#include <QPainter>
#include <QPainterPath>
#include <cmath>
#include <numbers>

namespace velmora::ui {

namespace {
constexpr int kFrames = 256;
// One run of 256 frames at 40 ms lasts 10.24 s, so 255 runs play for about 43 minutes before the
// timer stops by itself.
constexpr int kRepetitions = 255;
constexpr int kFrameMs = 40;
const QColor kDisk(96, 110, 140);
const QColor kFolder(230, 184, 76);
const QColor kZip(160, 80, 170);

// Phase of the frame in [0, 1), `cycles` times per run of frames.
double Phase(int frame, int cycles) {
  // With 8 cycles, frame 40 gives 40 * 8 / 256 = 1.25 and so phase 0.25. Cycle counts must be
  // whole numbers, or the picture jumps when the last frame wraps to the first.
  const double t = static_cast<double>(frame) * cycles / kFrames;
  return t - std::floor(t);
}

void DrawDrive(QPainter& p, const QRectF& r) {
  p.setPen(QPen(kDisk.darker(130), 1.2));
  p.setBrush(kDisk);
  p.drawRoundedRect(r, 3, 3);
  p.setBrush(QColor(120, 220, 120));
  p.setPen(Qt::NoPen);
  p.drawEllipse(QPointF(r.right() - 5, r.bottom() - 4), 1.6, 1.6);
}

void DrawFolder(QPainter& p, const QRectF& r, const QColor& colour) {
  QPainterPath path;
  path.moveTo(r.left(), r.top() + 3);
  path.lineTo(r.left() + r.width() * 0.4, r.top() + 3);
  // The top edge runs 3 units lower on the left and slopes up between 40 and 50 percent of the
  // width, which forms the folder's step.
  path.lineTo(r.left() + r.width() * 0.5, r.top());
  path.lineTo(r.right(), r.top());
  path.lineTo(r.right(), r.bottom());
  path.lineTo(r.left(), r.bottom());
  path.closeSubpath();
  p.setPen(QPen(colour.darker(140), 1));
  p.setBrush(colour);
  p.drawPath(path);
}

void DrawPage(QPainter& p, const QPointF& at) {
  p.setPen(QPen(QColor(90, 90, 90), 0.8));
  p.setBrush(Qt::white);
  p.drawRect(QRectF(at.x() - 4, at.y() - 5, 8, 10));
  p.drawLine(QPointF(at.x() - 2, at.y() - 2), QPointF(at.x() + 2, at.y() - 2));
  p.drawLine(QPointF(at.x() - 2, at.y() + 1), QPointF(at.x() + 2, at.y() + 1));
}

void DrawDisc(QPainter& p, const QPointF& centre, double radius, double angle) {
  QConicalGradient shine(centre, angle);
  shine.setColorAt(0.0, QColor(220, 220, 235));
  shine.setColorAt(0.25, QColor(170, 200, 240));
  shine.setColorAt(0.5, QColor(230, 210, 240));
  shine.setColorAt(0.75, QColor(170, 230, 210));
  // Same colour as at 0.0, so the gradient closes without a visible seam as it turns.
  shine.setColorAt(1.0, QColor(220, 220, 235));
  p.setPen(QPen(QColor(120, 120, 140), 1));
  p.setBrush(shine);
  p.drawEllipse(centre, radius, radius);
  p.setBrush(Qt::white);
  p.drawEllipse(centre, radius * 0.22, radius * 0.22);
}

}  // namespace

ProcessingAnimation::ProcessingAnimation(QWidget* parent) : QWidget(parent) {
  timer_.setInterval(kFrameMs);
  connect(&timer_, &QTimer::timeout, this, &ProcessingAnimation::Advance);
}

void ProcessingAnimation::Open(int clip) {
  clip_ = clip;
  frame_ = 0;
  repetitions_ = 0;
  update();
  Play();
}

void ProcessingAnimation::Play() {
  if (clip_ == 0) return;
  // Resets the repetition count but not frame_, so playing after a stop resumes the movement with
  // a full set of runs ahead.
  repetitions_ = 0;
  timer_.start();
}

void ProcessingAnimation::Stop() { timer_.stop(); }

void ProcessingAnimation::Advance() {
  // Frames run from 0 to 255. After the last repetition the picture rests on frame 0.
  if (++frame_ == kFrames) {
    frame_ = 0;
    if (++repetitions_ == kRepetitions) timer_.stop();
  }
  update();
}

void ProcessingAnimation::paintEvent(QPaintEvent*) {
  if (clip_ == 0) return;
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  // All coordinates below are in a 48 by 48 grid, whatever the widget's real size.
  p.scale(width() / 48.0, height() / 48.0);
  const double pi = std::numbers::pi;
  switch (clip_) {
    case CLIP_SCAN: {
      // A magnifying glass sweeps across the drive.
      DrawDrive(p, QRectF(4, 22, 40, 18));
      // The cosine eases the glass at both ends: phase 0 gives x = 12, phase 0.5 gives x = 36, and
      // then it swings back.
      const double x = 12 + 24 * (0.5 - 0.5 * std::cos(2 * pi * Phase(frame_, 4)));
      p.setPen(QPen(QColor(70, 70, 70), 3, Qt::SolidLine, Qt::RoundCap));
      p.drawLine(QPointF(x + 5, 19), QPointF(x + 11, 26));
      p.setPen(QPen(QColor(60, 60, 60), 2));
      p.setBrush(QColor(200, 230, 255, 170));
      p.drawEllipse(QPointF(x, 14), 7, 7);
      break;
    }
    case CLIP_SAVE:
    case CLIP_SAVE_COMPRESSED: {
      // Pages fly from the drive into the folder (a zip folder when compressing).
      DrawDrive(p, QRectF(2, 28, 16, 14));
      DrawFolder(p, QRectF(30, 26, 16, 14), clip_ == CLIP_SAVE ? kFolder : kZip);
      if (clip_ == CLIP_SAVE_COMPRESSED) {
        p.setPen(QPen(Qt::white, 1.4, Qt::DotLine));
        p.drawLine(QPointF(38, 28), QPointF(38, 39));
      }
      const double t = Phase(frame_, 8);
      // The page flies an arc: t = 0 is at (10, 26) over the drive, t = 0.5 at (24, 8), and near t
      // = 1 it reaches (38, 26) at the folder.
      const QPointF at(10 + 28 * t, 26 - 18 * std::sin(pi * t));
      DrawPage(p, at);
      break;
    }
    case CLIP_BURN:
    case CLIP_BURN_COMPRESSED: {
      // A spinning disc, with a beam writing on it.
      const double angle = 360.0 * Phase(frame_, 6);
      DrawDisc(p, QPointF(22, 24), 18, angle);
      const double glow = 0.5 + 0.5 * std::sin(2 * pi * Phase(frame_, 16));
      // The glow lies between 0 and 1, so the alpha stays between 120 and 255 and the beam pulses
      // without vanishing.
      p.setPen(QPen(QColor(230, 40, 40, static_cast<int>(120 + 135 * glow)), 2));
      p.drawLine(QPointF(46, 4), QPointF(32, 20));
      if (clip_ == CLIP_BURN_COMPRESSED) {
        p.setPen(QPen(kZip.darker(130), 1));
        p.setBrush(kZip);
        p.drawRect(QRectF(34, 34, 12, 12));
        p.setPen(QPen(Qt::white, 1.4, Qt::DotLine));
        p.drawLine(QPointF(40, 35), QPointF(40, 45));
      }
      break;
    }
    default:
      break;
  }
}

}  // namespace velmora::ui
