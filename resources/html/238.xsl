<?xml version="1.0" encoding="UTF-8"?>
<!-- Menu-to-group copy: every MENU becomes a GUI_ELEMENT of guitype "Group". The menu's own attributes
     follow the written guitype, so a menu that has a guitype of its own keeps it. -->
<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform">
  <xsl:output method="xml" encoding="UTF-8" omit-xml-declaration="yes"/>

  <xsl:template match="MENU">
    <GUI_ELEMENT guitype="Group">
      <xsl:apply-templates select="@*|node()"/>
    </GUI_ELEMENT>
  </xsl:template>

  <xsl:template match="@*|node()">
    <xsl:copy>
      <xsl:apply-templates select="@*|node()"/>
    </xsl:copy>
  </xsl:template>
</xsl:stylesheet>
