// SPDX-FileCopyrightText: 2026 The inspect-token developers
// SPDX-License-Identifier: MIT
// tarnel_burn_stack (wipe.h) on aarch64, as on x86-64 (wipe_x86_64.S):
// the depth bytes below the caller's stack pointer zeroed, with no frame
// of its own between. x0: depth. A leaf that saves no return address:
// nothing to sign. sp stays a multiple of 16.

#include "wipe_asm.h"

TARNEL_BURNER_START
	// bti c: the landing of an indirect call under BTI; a no-op elsewhere.
	hint	#34
	mov	x1, sp
	sub	x2, x1, x0
	mov	sp, x2
	cbz	x0, 2f
1:	stp	xzr, xzr, [x2], #16
	cmp	x2, x1
	b.lo	1b
2:	mov	sp, x1
	ret
TARNEL_BURNER_END

#if defined(__ARM_FEATURE_BTI_DEFAULT) || defined(__ARM_FEATURE_PAC_DEFAULT)
	// The branch protection that the build asks for (BTI 1, PAC 2), as the
	// compiler marks its own objects: a GNU property note.
#if defined(__ARM_FEATURE_BTI_DEFAULT)
#define TARNEL_BTI 1
#else
#define TARNEL_BTI 0
#endif
#if defined(__ARM_FEATURE_PAC_DEFAULT)
#define TARNEL_PAC 2
#else
#define TARNEL_PAC 0
#endif
TARNEL_PROPERTY_NOTE_64(0xc0000000, (TARNEL_BTI | TARNEL_PAC))
#endif

TARNEL_NO_EXECUTABLE_STACK
