// SPDX-License-Identifier: GPL-3.0-or-later
// Patient records: list files and signal archives.
#pragma once

// What cmd_record does with the list file chosen_path.
enum RecordOperations { RECORD_LOAD = 0, RECORD_SAVE = 1, RECORD_MODIFY = 2 };

// Runs a RecordOperations operation on the list file chosen_path.
void cmd_record(int operation, unsigned char existing_flag);
