# Runs tqgeometry on grid and geometry files made here and checks that xmllint reads what it writes.
include("${CMAKE_CURRENT_LIST_DIR}/../../cmake/ToolTestSupport.cmake")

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

# Without -o an edit is shown and nothing is written: the input stays as it was.
file(READ "${WORK}/mapping.xml" before)
expect_ok(${TOOL} "${WORK}/mapping.xml" add 0.25 0.5)
file(READ "${WORK}/mapping.xml" after)
if(NOT out MATCHES "added control point at row 1, column 1" OR NOT out MATCHES "control points: 3 columns x 3 rows")
    message(FATAL_ERROR "add did not report the new point:\n${out}")
endif()
if(NOT before STREQUAL after OR out MATCHES "written:")
    message(FATAL_ERROR "without -o the input was written over:\n${out}")
endif()

expect_ok(${TOOL} "${WORK}/mapping.xml" add 0.25 0.5 -o "${WORK}/added.xml")
expect_ok(${XMLLINT} --noout "${WORK}/added.xml")

expect_ok(${TOOL} "${WORK}/added.xml" move 1 1 0.1 -0.05 -o "${WORK}/moved.xml")
if(NOT out MATCHES "p\\[1,1\\] uv=\\(0.250000, 0.500000\\) pos=\\(-0.400000, -0.050000\\)")
    message(FATAL_ERROR "move did not move the point:\n${out}")
endif()
expect_ok(${XMLLINT} --noout "${WORK}/moved.xml")
expect_ok(${XMLLINT} --xpath "count(//CTRPT)" "${WORK}/moved.xml")
if(NOT out MATCHES "^9")
    message(FATAL_ERROR "expected 9 control points in the file, xmllint says ${out}")
endif()

expect_ok(${TOOL} "${WORK}/moved.xml" delete 1 1 -o "${WORK}/deleted.xml")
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

# Every geometry of a mapping is shown as the program uses it: kind and side from its virtual
# screen, texture coordinates from the sampling side of its pair, rotations in the group's proportions.
file(WRITE "${WORK}/pair.xml" [=[<MAPPING><VIRTUAL_SCREEN_SET MAXIMUM_QUALITY_RENDERING="false">
<VIRTUAL_SCREEN TYPE="Output" ID="1" GEOM_TYPE="Rectangle" NAME="Door"><GEOMETRY/></VIRTUAL_SCREEN>
<VIRTUAL_SCREEN TYPE="Sampling" ID="2" GEOM_TYPE="Rectangle" NAME="Door"><GEOMETRY><CORNER_SET><CORNER X="0" Y="-1" Z="0"/><CORNER X="1" Y="-1" Z="0"/><CORNER X="0.5" Y="0" Z="0"/></CORNER_SET></GEOMETRY></VIRTUAL_SCREEN>
</VIRTUAL_SCREEN_SET>
<VIRTUAL_SCREEN_SET MAXIMUM_QUALITY_RENDERING="false">
<VIRTUAL_SCREEN TYPE="Output" ID="3" GEOM_TYPE="RotRectangle" NAME="Wall"><GEOMETRY><SIZE X="0" Y="0" WIDTH="1" HEIGHT="1" ROTATION="0.5"/></GEOMETRY></VIRTUAL_SCREEN>
<VIRTUAL_SCREEN TYPE="Sampling" ID="4" GEOM_TYPE="RotRectangle" NAME="Wall"><GEOMETRY><SIZE X="0" Y="0" WIDTH="2" HEIGHT="2" ROTATION="0"/></GEOMETRY></VIRTUAL_SCREEN>
</VIRTUAL_SCREEN_SET></MAPPING>]=])
expect_ok(${TOOL} "${WORK}/pair.xml" -o "${WORK}/pair-square.xml")
set(square "${out}")
foreach(expected "element 0: GEOMETRY \\(rectangle, output side\\)" "element 1: GEOMETRY \\(rectangle, sampling side\\)"
        "element 2: GEOMETRY \\(rotated rectangle, output side\\)" "element 3: GEOMETRY \\(rotated rectangle, sampling side\\)")
    if(NOT square MATCHES "${expected}")
        message(FATAL_ERROR "tqgeometry did not show '${expected}':\n${square}")
    endif()
endforeach()
expect_ok(${XMLLINT} --xpath "count(//VIRTUAL_SCREEN[@ID='1']/GEOMETRY)" "${WORK}/pair-square.xml")
if(NOT out MATCHES "^1")
    message(FATAL_ERROR "the rectangle's element did not stay in place")
endif()
expect_ok(${TOOL} "${WORK}/pair.xml" --aspect 16:9 -o "${WORK}/pair-wide.xml")
string(REGEX MATCH "element 2:[^\n]*\n[^\n]*\n  v0 [^\n]*" squareCorner "${square}")
string(REGEX MATCH "element 2:[^\n]*\n[^\n]*\n  v0 [^\n]*" wideCorner "${out}")
if(squareCorner STREQUAL "" OR squareCorner STREQUAL wideCorner)
    message(FATAL_ERROR "the canvas proportions do not change the rotated rectangle:\n${squareCorner}\n${wideCorner}")
endif()

# A lone output side takes its partner from another file.
file(WRITE "${WORK}/lone.xml" [=[<GEOMETRY><SIZE X="0" Y="0" WIDTH="1" HEIGHT="1" ROTATION="0"/></GEOMETRY>]=])
file(WRITE "${WORK}/partner.xml" [=[<GEOMETRY><SIZE X="0.5" Y="0.5" WIDTH="1" HEIGHT="1" ROTATION="0"/></GEOMETRY>]=])
expect_ok(${TOOL} "${WORK}/lone.xml" --side output --partner "${WORK}/partner.xml")
if(NOT out MATCHES "tex0=\\(0.500000, 0.500000\\)")
    message(FATAL_ERROR "the partner file did not give the texture coordinates:\n${out}")
endif()
