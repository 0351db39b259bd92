# Runs tqgeometry on grid and geometry files made here and checks that xmllint reads what it writes.
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")

function(run)
    execute_process(COMMAND ${ARGN} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
    set(rc "${rc}" PARENT_SCOPE)
    set(out "${out}" PARENT_SCOPE)
    set(err "${err}" PARENT_SCOPE)
endfunction()

function(expect_ok)
    run(${ARGN})
    if(NOT rc EQUAL 0)
        message(FATAL_ERROR "command failed (${rc}): ${ARGN}\n${out}\n${err}")
    endif()
    set(out "${out}" PARENT_SCOPE)
endfunction()

file(WRITE "${WORK}/mapping.xml" [=[<?xml version="1.0" encoding="UTF-8"?>
<MAPPING>
  <VIRTUAL_SCREEN>
    <GEOMETRY>
      <OBB c_x="0" c_y="0" w="2" h="2" angle="0"/>
      <GEOMGRID tepol0="1" tepol1="3">
        <GRIDCORE dimx="2" dimy="2" defcvtype="0" ivs="10" iac="0">
          <CTRPOINTS>
            <CTRPOINTSV ch_count="2"><CTRPT uvx="0" uvy="1" px="-1" py="-1" type="0"/><CTRPT uvx="1" uvy="1" px="1" py="-1" type="0"/></CTRPOINTSV>
            <CTRPOINTSV ch_count="2"><CTRPT uvx="0" uvy="0" px="-1" py="1" type="0"/><CTRPT uvx="1" uvy="0" px="1" py="1" type="0"/></CTRPOINTSV>
          </CTRPOINTS>
          <SEGH><SEG addi="0" count="1"><SEG type="0"/></SEG><SEG addi="0" count="1"><SEG type="0"/></SEG></SEGH>
          <SEGV><SEG addi="0" count="1"><SEG type="0"/></SEG><SEG addi="0" count="1"><SEG type="0"/></SEG></SEGV>
        </GRIDCORE>
      </GEOMGRID>
    </GEOMETRY>
  </VIRTUAL_SCREEN>
</MAPPING>
]=])

expect_ok(${TOOL} "${WORK}/mapping.xml" add 0.25 0.5)
if(NOT out MATCHES "added control point at row 1, column 1" OR NOT out MATCHES "control points: 3 columns x 3 rows")
    message(FATAL_ERROR "add did not report the new point:\n${out}")
endif()
expect_ok(${XMLLINT} --noout "${WORK}/mapping.xml")

expect_ok(${TOOL} "${WORK}/mapping.xml" move 1 1 0.1 -0.05)
if(NOT out MATCHES "p\\[1,1\\] uv=\\(0.250000, 0.500000\\) pos=\\(-0.400000, -0.050000\\)")
    message(FATAL_ERROR "move did not move the point:\n${out}")
endif()
expect_ok(${XMLLINT} --noout "${WORK}/mapping.xml")
expect_ok(${XMLLINT} --xpath "count(//CTRPT)" "${WORK}/mapping.xml")
if(NOT out MATCHES "^9")
    message(FATAL_ERROR "expected 9 control points in the file, xmllint says ${out}")
endif()

expect_ok(${TOOL} "${WORK}/mapping.xml" delete 1 1 -o "${WORK}/deleted.xml")
expect_ok(${XMLLINT} --xpath "count(//CTRPT)" "${WORK}/deleted.xml")
if(NOT out MATCHES "^4")
    message(FATAL_ERROR "expected 4 control points after the delete, xmllint says ${out}")
endif()
expect_ok(${XMLLINT} --xpath "count(/MAPPING/VIRTUAL_SCREEN/GEOMETRY/GEOMGRID)" "${WORK}/deleted.xml")
if(NOT out MATCHES "^1")
    message(FATAL_ERROR "the grid did not stay in place: ${out}")
endif()

# A triangle prints its table; an edit is refused and the file is left alone.
file(WRITE "${WORK}/triangle.xml" [=[<GEOMETRY><CORNER_SET><CORNER X="-1" Y="-1" Z="0"/><CORNER X="1" Y="-1" Z="0"/><CORNER X="0" Y="1" Z="0"/></CORNER_SET></GEOMETRY>]=])
expect_ok(${TOOL} "${WORK}/triangle.xml")
if(NOT out MATCHES "v1 +pos=\\(0.000000, 1.000000\\) tex0=\\(0.500000, 0.000000\\)")
    message(FATAL_ERROR "triangle table wrong:\n${out}")
endif()
expect_ok(${XMLLINT} --noout "${WORK}/triangle.xml")
file(READ "${WORK}/triangle.xml" before)
run(${TOOL} "${WORK}/triangle.xml" delete 0 0)
file(READ "${WORK}/triangle.xml" after)
if(rc EQUAL 0 OR NOT before STREQUAL after)
    message(FATAL_ERROR "an edit of a triangle must fail and leave the file alone")
endif()

# A damaged grid is refused without touching the file.
file(WRITE "${WORK}/ragged.xml" [=[<GEOMGRID tepol0="1" tepol1="3"><GRIDCORE dimx="2" dimy="2" ivs="10" iac="0"><CTRPOINTS><CTRPOINTSV ch_count="1"><CTRPT uvx="0" uvy="1" px="-1" py="-1" type="0"/></CTRPOINTSV><CTRPOINTSV ch_count="2"><CTRPT uvx="0" uvy="0" px="-1" py="1" type="0"/><CTRPT uvx="1" uvy="0" px="1" py="1" type="0"/></CTRPOINTSV></CTRPOINTS></GRIDCORE></GEOMGRID>]=])
file(READ "${WORK}/ragged.xml" before)
run(${TOOL} "${WORK}/ragged.xml" add 0.5 0.5)
file(READ "${WORK}/ragged.xml" after)
if(rc EQUAL 0 OR NOT before STREQUAL after)
    message(FATAL_ERROR "a ragged grid must be refused and left alone (${rc})\n${out}\n${err}")
endif()
run(${TOOL} "${WORK}/missing.xml")
if(rc EQUAL 0)
    message(FATAL_ERROR "a missing file must fail")
endif()
