// The opcodes of the script machine (adv/scriptvm.h), named once for the
// machine and for the fixture assembler (tools/fixtures/scriptasm.h), which
// spells them as its mnemonics. Header only, no dependencies.
//
// B and A are the operands of the two-operand opcodes: A is popped first,
// B second. Opcodes 1, 10, 38 to 1023 and every opcode from
// SOP_HOST_COMMAND up are host commands (number = opcode - 1024).
#pragma once

#include <cstdint>

enum ScriptOp : uint16_t {
    SOP_NOP = 0,
    SOP_END = 2,         // end of this file
    SOP_CALL = 3,        // call the label popped
    SOP_RET = 4,         // return from a label call
    SOP_JMP = 5,         // jump to the operand
    SOP_JZ = 6,          // pop; jump when 0
    SOP_JNZ = 7,         // pop; jump when not 0
    SOP_CLEAR = 8,       // empty the value stack
    SOP_CALL_FILE = 9,   // call the script file named inline
    SOP_PUSH_TEXT = 11,  // push the text that follows inline
    SOP_PUSH = 12,       // push the operand
    SOP_LREF = 13,       // push a reference to local operand
    SOP_GREF = 14,       // pop; push a reference to that global
    SOP_SET = 15,        // pop A, pop B: the variable B = A
    SOP_SUB = 16,        // B - A
    SOP_NOT = 17,        // pop; 1 when 0, else 0
    SOP_MUL = 18,
    SOP_DIV = 19,
    SOP_MOD = 20,
    SOP_ADD = 21,
    SOP_SUB2 = 22,  // B - A, as SOP_SUB
    SOP_INC = 23,   // pop a variable reference; the variable + 1
    SOP_DEC = 24,
    SOP_SHL = 25,
    SOP_SHR = 26,  // arithmetic
    SOP_LT = 27,
    SOP_LE = 28,
    SOP_GT = 29,
    SOP_GE = 30,
    SOP_EQ = 31,
    SOP_NE = 32,
    SOP_AND = 33,
    SOP_AND2 = 34,  // as SOP_AND
    SOP_XOR = 35,
    SOP_OR = 36,
    SOP_OR2 = 37,  // as SOP_OR
    // Host command n is opcode SOP_HOST_COMMAND + n; Run returns after each.
    SOP_HOST_COMMAND = 1024,
};
