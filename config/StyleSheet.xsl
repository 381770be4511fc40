<?xml version="1.0" encoding="iso-8859-1"?>
<!-- Formatting of the index parameter files: the document copied as it is,
     one element a line, indented. The add-on loads it as "StyleSheet.xsl"
     from the current directory when it saves a parameter file. -->
<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform">
  <xsl:output method="xml" encoding="iso-8859-1" indent="yes"/>
  <xsl:template match="@*|node()">
    <xsl:copy>
      <xsl:apply-templates select="@*|node()"/>
    </xsl:copy>
  </xsl:template>
</xsl:stylesheet>
