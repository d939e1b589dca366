// SPDX-License-Identifier: GPL-3.0-or-later
// "Indicatii"/"Lectie": a lesson that leads the student through its steps,
// asks its questions and grades the answers against the breathing's truth.
#pragma once
#include <cstdint>
#include <string>

// The chooser with "*.lec", then the chosen lesson.
void cmd_lesson(void);
// Starts the lesson of a file (`respiro --lesson FILE`); false, refused on
// the prompt line, when it cannot be read or has an error.
bool lesson_start_file(const std::string& path);
// True while a lesson runs.
bool lesson_active(void);
// After every command of the menu bar: the step done is followed by the
// next, the last by the questions and the grade; the instruction stays shown.
void lesson_after_command(void);
// Esc at the menu bar during a lesson: asks whether to leave it.
void lesson_offer_leave(void);
// The seed of a lesson's breathing: --seed when given, else from the clock
// and the student, so two students never draw the same.
uint32_t lesson_seed(const std::string& student, const std::string& group);
