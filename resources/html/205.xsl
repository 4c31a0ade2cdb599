<?xml version="1.0" encoding="US-ASCII"?>
<!-- Page stylesheet: a prepared page document becomes fields, buttons and display controls.
     The output goes into the base page's body through innerHTML, so it holds no script element:
     everything works through inline handlers that call the base page's functions or the control. -->
<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform">
<xsl:output method="html" indent="no"/>
<xsl:strip-space elements="*"/>

<xsl:variable name="lower" select="'abcdefghijklmnopqrstuvwxyz'"/>
<xsl:variable name="upper" select="'ABCDEFGHIJKLMNOPQRSTUVWXYZ'"/>
<xsl:variable name="lineFeed" select="'&#10;'"/>

<!-- Class ids of the display controls: GUI elements take parameters, charts, graphs and grids lists. -->
<xsl:variable name="classBar" select="'clsid:88BA09E1-0E6C-4479-B306-F7455600088A'"/>
<xsl:variable name="classChart" select="'clsid:8CC341E2-1A0A-4F3E-8BA7-CE7477274C9E'"/>
<xsl:variable name="classGraph" select="'clsid:4C48935C-6BAE-460A-BC3B-9727BDE871A3'"/>
<xsl:variable name="classGrid" select="'clsid:68A8C0EF-4D14-4869-8516-5142559ED40B'"/>
<xsl:variable name="classBitEnumeration" select="'clsid:40146165-7460-4EB1-BA0C-9A8FC29B3D9A'"/>

<!-- Menus that never become sub-menu buttons, and the standard methods that are never shown. -->
<xsl:variable name="hiddenMenus" select="'|Menu_File|Menu_Help|Menu_Options|OnlineDialog_Device_NodeAddress|'"/>
<xsl:variable name="standardMethods" select="concat('|std_CommWay|std_NodeAddress|std_LoadinDevice|std_LoadinPC|std_Einstellungen|',
  'std_Untereintraege|std_Save|std_Eigenschaften|std_Comparison|std_Print|std_PrintPreview|std_PrintSetup|',
  'std_PageSetup|std_Schriftfelder|std_Exit|std_Hilfethemen|std_HilfeKontext|std_HilfeGeraet|',
  'methodOpenDeviceManual|methodOpenDeviceDatasheet|std_HilfeEinfuehrung|std_HilfeErsteSchritte|',
  'std_Hilfebenutzen|std_Info|std_Funktionsleiste|std_Statuszeile|std_Update|std_DetectDevice|',
  'std_CheckDeviceIdentification|std_CheckDeviceIdentificationUpload|std_CheckDeviceIdentificationDownload|',
  'std_CheckWriteProtection|method_set|')"/>
<xsl:variable name="inputSize20" select="concat('|PHYS_TAG_DESC|PHYS_DESCRIPTOR|PHYS_SOFTWARE_REVISION|PHYS_HARDWARE_REVISION|',
  'PHYS_SERIAL_NUM|PHYS_DEVICE_SER_NUM|PHYS_PRODUCTCODE|PHYS_DEVICE_TYPE|PARPROTSOFTVERSIONSTRING|')"/>
<xsl:variable name="windowKinds" select="'|Window|Dialog|Menu|OnlineWindow|OfflineWindow|'"/>
<xsl:variable name="scriptSchemes" select="'|javascript|vbscript|livescript|'"/>

<!-- Tooltip ids carry an enumerator's value inside a script string: letters, digits, "-" and "."
     stay, every other ASCII character becomes "_" and its two hex digits, the two Unicode line
     separators "_u2028" and "_u2029"; other characters stay. -->
<xsl:variable name="keySafe" select="'ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-.'"/>
<xsl:variable name="keyEscaped">&#9;&#10;&#13; !"#$%&amp;'()*+,/:;&lt;=&gt;?@[\]^_`{|}~&#127;</xsl:variable>
<xsl:variable name="keyHex" select="'090A0D202122232425262728292A2B2C2F3A3B3C3D3E3F405B5C5D5E5F607B7C7D7E7F'"/>

<!-- ===== Helpers ===== -->

<xsl:template name="tooltip-key">
  <xsl:param name="text"/>
  <xsl:variable name="length" select="string-length($text)"/>
  <xsl:choose>
    <xsl:when test="$length &gt; 1">
      <!-- Halves keep the recursion shallow for long values. -->
      <xsl:variable name="half" select="floor($length div 2)"/>
      <xsl:call-template name="tooltip-key"><xsl:with-param name="text" select="substring($text, 1, $half)"/></xsl:call-template>
      <xsl:call-template name="tooltip-key"><xsl:with-param name="text" select="substring($text, $half + 1)"/></xsl:call-template>
    </xsl:when>
    <xsl:when test="$length = 0"/>
    <xsl:when test="contains($keySafe, $text)"><xsl:value-of select="$text"/></xsl:when>
    <xsl:when test="contains($keyEscaped, $text)">
      <xsl:value-of select="concat('_', substring($keyHex, 2 * string-length(substring-before($keyEscaped, $text)) + 1, 2))"/>
    </xsl:when>
    <xsl:when test="$text = '&#8232;'">_u2028</xsl:when>
    <xsl:when test="$text = '&#8233;'">_u2029</xsl:when>
    <xsl:otherwise><xsl:value-of select="$text"/></xsl:otherwise>
  </xsl:choose>
</xsl:template>

<!-- An id inside a script is a plain decimal number; anything else becomes -1, which the control ignores. -->
<xsl:template name="number">
  <xsl:param name="text"/>
  <xsl:choose>
    <xsl:when test="string-length($text) &gt; 0 and string-length($text) &lt;= 10 and translate($text, '0123456789', '') = ''
                    and number($text) &lt;= 2147483647">
      <xsl:call-template name="without-leading-zeros"><xsl:with-param name="digits" select="$text"/></xsl:call-template>
    </xsl:when>
    <xsl:otherwise>-1</xsl:otherwise>
  </xsl:choose>
</xsl:template>

<!-- Written from the digits themselves: the number's own text form may use an exponent. -->
<xsl:template name="without-leading-zeros">
  <xsl:param name="digits"/>
  <xsl:choose>
    <xsl:when test="starts-with($digits, '0') and string-length($digits) &gt; 1">
      <xsl:call-template name="without-leading-zeros"><xsl:with-param name="digits" select="substring($digits, 2)"/></xsl:call-template>
    </xsl:when>
    <xsl:otherwise><xsl:value-of select="$digits"/></xsl:otherwise>
  </xsl:choose>
</xsl:template>

<xsl:template name="event-call">
  <xsl:param name="id"/>
  <xsl:param name="event"/>
  <xsl:text>window.external.CallEventHandler(</xsl:text>
  <xsl:call-template name="number"><xsl:with-param name="text" select="$id"/></xsl:call-template>
  <xsl:text>, '</xsl:text>
  <xsl:value-of select="$event"/>
  <xsl:text>')</xsl:text>
</xsl:template>

<xsl:template name="tooltip-id">
  <xsl:param name="displayId"/>
  <xsl:param name="value"/>
  <xsl:text>TT_</xsl:text>
  <xsl:call-template name="number"><xsl:with-param name="text" select="$displayId"/></xsl:call-template>
  <xsl:text>_</xsl:text>
  <xsl:call-template name="tooltip-key"><xsl:with-param name="text" select="$value"/></xsl:call-template>
</xsl:template>

<!-- The key of a variable in the control's parameter table: the value object of its VALUE, else its own ID. -->
<xsl:template name="value-key">
  <xsl:choose>
    <xsl:when test="translate(name(..), $lower, $upper) = 'VALUE' and string-length(../@value_object) &gt; 0
                    and translate(../@value_object, '0123456789', '') = ''">
      <xsl:value-of select="../@value_object"/>
    </xsl:when>
    <xsl:otherwise><xsl:value-of select="@ID"/></xsl:otherwise>
  </xsl:choose>
</xsl:template>

<xsl:template name="label-text">
  <xsl:value-of select="translate(@label, '&amp;', '')"/>
</xsl:template>

<xsl:template name="unique-display-id">
  <xsl:if test="@uniqueDisplayId">
    <xsl:attribute name="uniqueDisplayId"><xsl:value-of select="@uniqueDisplayId"/></xsl:attribute>
  </xsl:if>
</xsl:template>

<!-- Line feeds become line breaks; the text itself stays text. Halves keep the recursion shallow
     for texts of many lines. -->
<xsl:template name="lines">
  <xsl:param name="text"/>
  <xsl:variable name="length" select="string-length($text)"/>
  <xsl:choose>
    <xsl:when test="not(contains($text, $lineFeed))"><xsl:value-of select="$text"/></xsl:when>
    <xsl:when test="$length = 1"><br/></xsl:when>
    <xsl:otherwise>
      <xsl:variable name="half" select="floor($length div 2)"/>
      <xsl:call-template name="lines"><xsl:with-param name="text" select="substring($text, 1, $half)"/></xsl:call-template>
      <xsl:call-template name="lines"><xsl:with-param name="text" select="substring($text, $half + 1)"/></xsl:call-template>
    </xsl:otherwise>
  </xsl:choose>
</xsl:template>

<!-- Rows of a container: laid-out TR rows; children the layout did not reach get a row of their own. -->
<xsl:template name="rows">
  <xsl:if test="*[not(self::TR)]">
    <tr><td valign="top"><xsl:apply-templates select="*[not(self::TR)]"/></td></tr>
  </xsl:if>
  <xsl:apply-templates select="TR"/>
</xsl:template>

<xsl:template name="frame">
  <xsl:variable name="label"><xsl:call-template name="label-text"/></xsl:variable>
  <div>
    <xsl:call-template name="unique-display-id"/>
    <fieldset>
      <xsl:if test="string-length($label) &gt; 0"><legend><xsl:value-of select="$label"/></legend></xsl:if>
      <table width="100%"><xsl:call-template name="rows"/></table>
    </fieldset>
  </div>
</xsl:template>

<xsl:template name="navigation-button">
  <img src="res:/CUS/#220" width="16" height="16" alt=""/>
  <button type="button" name="{@name}" title="{@help}">
    <xsl:call-template name="unique-display-id"/>
    <xsl:attribute name="onclick">
      <xsl:call-template name="event-call"><xsl:with-param name="id" select="@ID"/><xsl:with-param name="event" select="'NavigateTo'"/></xsl:call-template>
    </xsl:attribute>
    <img src="res:/CUS/#234" width="16" height="16" alt=""/>
    <xsl:text>&#160;</xsl:text>
    <b><xsl:call-template name="label-text"/></b>
  </button>
  <xsl:text>&#160;</xsl:text>
</xsl:template>

<xsl:template name="control-height">
  <xsl:param name="size"/>
  <xsl:choose>
    <xsl:when test="$size = 'XX_SMALL' or $size = 'X_SMALL'">120</xsl:when>
    <xsl:when test="$size = 'SMALL'">160</xsl:when>
    <xsl:when test="$size = 'LARGE'">280</xsl:when>
    <xsl:when test="$size = 'X_LARGE' or $size = 'XX_LARGE'">400</xsl:when>
    <xsl:otherwise>200</xsl:otherwise>
  </xsl:choose>
</xsl:template>

<!-- One display control. -->
<xsl:template name="display-control">
  <xsl:param name="classId"/>
  <xsl:param name="params"/>
  <xsl:param name="centred" select="false()"/>
  <xsl:param name="fullWidth" select="true()"/>
  <xsl:param name="withHeight" select="true()"/>
  <xsl:param name="withTooltip" select="false()"/>
  <xsl:param name="displayMode" select="''"/>
  <xsl:param name="withName" select="false()"/>
  <div>
    <xsl:if test="$centred"><xsl:attribute name="style">text-align:center</xsl:attribute></xsl:if>
    <object ID="{@ID}" classid="{$classId}">
      <xsl:call-template name="unique-display-id"/>
      <xsl:if test="$withName"><xsl:attribute name="NAME"><xsl:value-of select="@name"/></xsl:attribute></xsl:if>
      <xsl:if test="$fullWidth"><xsl:attribute name="width">100%</xsl:attribute></xsl:if>
      <xsl:if test="$withHeight">
        <xsl:attribute name="height">
          <xsl:call-template name="control-height"><xsl:with-param name="size" select="@display_height"/></xsl:call-template>
        </xsl:attribute>
      </xsl:if>
      <xsl:if test="$withTooltip and string-length(@help) &gt; 0"><xsl:attribute name="title"><xsl:value-of select="@help"/></xsl:attribute></xsl:if>
      <xsl:if test="$displayMode != ''"><xsl:attribute name="displayMode"><xsl:value-of select="$displayMode"/></xsl:attribute></xsl:if>
      <xsl:copy-of select="$params"/>
    </object>
  </div>
</xsl:template>

<xsl:template match="VARIABLE" mode="param">
  <param ID="{@ID}" NAME="{@name}" label="{@label}"/>
</xsl:template>

<xsl:template match="VARIABLE" mode="range-param">
  <param ID="{@ID}" NAME="{@name}" type="RANGE" value="{../@value}"/>
</xsl:template>

<!-- Bars and diagrams: the shown value, then its lower and upper range. -->
<xsl:template name="bar-params">
  <xsl:apply-templates select="ITEM[1]/VALUE/VARIABLE" mode="param"/>
  <xsl:apply-templates select="ITEM[2]/VALUE/VARIABLE" mode="range-param"/>
  <xsl:apply-templates select="ITEM[3]/VALUE/VARIABLE" mode="range-param"/>
</xsl:template>

<!-- ===== The page ===== -->

<xsl:template match="/">
  <html>
    <body>
      <div class="top" uniqueDisplayId="">
        <form onsubmit="return false;">
          <xsl:apply-templates select="*" mode="root"/>
        </form>
      </div>
    </body>
  </html>
</xsl:template>

<xsl:template match="MENU" mode="root">
  <xsl:if test="@validity = 'true'">
    <p>
      <button type="button" class="title" id="{@ID}" name="{@name}" title="{@help}">
        <img src="res:/CUS/#235" width="16" height="16" alt=""/>
        <xsl:text>&#160;</xsl:text>
        <b><xsl:call-template name="label-text"/></b>
      </button>
    </p>
    <xsl:if test="not(@guitype = 'Page')">
      <xsl:variable name="subMenus" select="TR/TD/ITEM/MENU[@validity = 'true' and not(contains($hiddenMenus, concat('|', @name, '|')))]"/>
      <xsl:if test="$subMenus">
        <p class="submenus">
          <xsl:for-each select="$subMenus"><xsl:call-template name="navigation-button"/></xsl:for-each>
        </p>
      </xsl:if>
    </xsl:if>
    <hr/>
    <table width="100%"><xsl:call-template name="rows"/></table>
  </xsl:if>
</xsl:template>

<xsl:template match="EDIT_DISPLAY" mode="root">
  <p title="{@help}"><b><xsl:call-template name="label-text"/></b></p>
  <table width="100%"><xsl:call-template name="rows"/></table>
</xsl:template>

<xsl:template match="*" mode="root">
  <xsl:apply-templates select="."/>
</xsl:template>

<!-- ===== Grid and containers ===== -->

<xsl:template match="text()"/>

<xsl:template match="*">
  <xsl:apply-templates select="*"/>
</xsl:template>

<xsl:template match="TR">
  <tr><xsl:apply-templates select="*"/></tr>
</xsl:template>

<xsl:template match="TD">
  <xsl:variable name="span">
    <xsl:choose>
      <xsl:when test="number(@Span) = number(@Span)"><xsl:value-of select="number(@Span)"/></xsl:when>
      <xsl:otherwise>1</xsl:otherwise>
    </xsl:choose>
  </xsl:variable>
  <xsl:if test="$span != 0">
    <td valign="top" width="{20 * $span}%">
      <xsl:if test="$span &gt;= 2 and $span &lt;= 5"><xsl:attribute name="colspan"><xsl:value-of select="$span"/></xsl:attribute></xsl:if>
      <xsl:apply-templates select="*"/>
    </td>
  </xsl:if>
</xsl:template>

<xsl:template match="COLUMNBREAK|ROWBREAK|SEPARATOR|ENUMERATOR|BITENUMERATOR"/>

<xsl:template match="ITEM">
  <xsl:if test="not(contains(@qualifier, 'HIDDEN'))"><xsl:apply-templates select="*"/></xsl:if>
</xsl:template>

<xsl:template match="EDIT_DISPLAY"/>

<xsl:template match="MENU">
  <xsl:if test="@validity = 'true'">
    <xsl:variable name="container" select="../../../../@guitype"/>
    <xsl:variable name="outer" select="../../../../../../../../@guitype"/>
    <xsl:variable name="windowButton" select="$container = 'Group' and contains($windowKinds, concat('|', @guitype, '|'))"/>
    <xsl:if test="$outer = 'Group'"><xsl:call-template name="navigation-button"/></xsl:if>
    <xsl:if test="$windowButton">
      <div>
        <label><b/></label>
        <input type="button">
          <xsl:attribute name="value"><xsl:call-template name="label-text"/></xsl:attribute>
          <xsl:attribute name="onclick">
            <xsl:call-template name="event-call"><xsl:with-param name="id" select="@ID"/><xsl:with-param name="event" select="'NavigateTo'"/></xsl:call-template>
          </xsl:attribute>
        </input>
      </div>
    </xsl:if>
    <xsl:if test="not($outer = 'Group') and ($container = 'Group' or $container = 'Page') and not($windowButton)">
      <xsl:call-template name="frame"/>
    </xsl:if>
  </xsl:if>
</xsl:template>

<xsl:template match="GUI_ELEMENT">
  <xsl:if test="@validity = 'true'">
    <xsl:choose>
      <xsl:when test="@guitype = 'Group'">
        <xsl:choose>
          <xsl:when test="../../../../@guitype = 'Group' and ../../../../../../../../@guitype = 'Group'">
            <xsl:call-template name="navigation-button"/>
          </xsl:when>
          <xsl:otherwise><xsl:call-template name="frame"/></xsl:otherwise>
        </xsl:choose>
      </xsl:when>
      <xsl:when test="@guitype = 'BUS_CONFIG'">
        <xsl:call-template name="display-control">
          <xsl:with-param name="classId" select="$classBar"/>
          <xsl:with-param name="withHeight" select="false()"/>
          <xsl:with-param name="params"><xsl:apply-templates select="ITEM/VALUE/VARIABLE" mode="param"/></xsl:with-param>
        </xsl:call-template>
      </xsl:when>
      <xsl:when test="@guitype = 'BarVal'">
        <xsl:call-template name="display-control">
          <xsl:with-param name="classId" select="$classBar"/>
          <xsl:with-param name="params"><xsl:call-template name="bar-params"/></xsl:with-param>
        </xsl:call-template>
      </xsl:when>
      <xsl:when test="@guitype = 'VertBar'">
        <xsl:call-template name="display-control">
          <xsl:with-param name="classId" select="$classBar"/>
          <xsl:with-param name="centred" select="true()"/>
          <xsl:with-param name="fullWidth" select="false()"/>
          <xsl:with-param name="params"><xsl:call-template name="bar-params"/></xsl:with-param>
        </xsl:call-template>
      </xsl:when>
      <xsl:when test="@guitype = 'YT_Diagram'">
        <xsl:call-template name="display-control">
          <xsl:with-param name="classId" select="$classBar"/>
          <xsl:with-param name="withTooltip" select="true()"/>
          <xsl:with-param name="params">
            <xsl:for-each select="(ITEM/MENU | ITEM/GUI_ELEMENT)[1]"><xsl:call-template name="bar-params"/></xsl:for-each>
          </xsl:with-param>
        </xsl:call-template>
      </xsl:when>
      <xsl:when test="@guitype = 'Val'">
        <div>
          <xsl:call-template name="unique-display-id"/>
          <fieldset>
            <legend><xsl:call-template name="label-text"/></legend>
            <xsl:apply-templates select="(ITEM[1]//VARIABLE)[1]"><xsl:with-param name="labelSize" select="'10pt'"/></xsl:apply-templates>
          </fieldset>
        </div>
      </xsl:when>
    </xsl:choose>
  </xsl:if>
</xsl:template>

<xsl:template match="COLLECTION">
  <xsl:call-template name="frame"/>
</xsl:template>

<!-- ===== Entries ===== -->

<xsl:template match="STRING">
  <xsl:if test="@value">
    <p title="{@help}">
      <xsl:call-template name="lines"><xsl:with-param name="text" select="@value"/></xsl:call-template>
    </p>
  </xsl:if>
</xsl:template>

<xsl:template match="RuntimeError">
  <h3 Identification="RuntimeError" style="color:red;text-align:center">Runtime error: Menu can not be shown</h3>
  <br/>
  <p style="text-align:center"><xsl:value-of select="translate(@value, '&amp;', '')"/></p>
</xsl:template>

<xsl:template match="METHOD">
  <xsl:if test="@validity = 'true' and not(contains($standardMethods, concat('|', @name, '|')))">
    <div>
      <label for="{@name}" title="{@help}"><b/></label>
      <input type="button" id="{@ID}" name="{@name}" value="{@label}" title="{@help}">
        <xsl:attribute name="onclick">
          <xsl:call-template name="event-call"><xsl:with-param name="id" select="@ID"/><xsl:with-param name="event" select="'MethodCall'"/></xsl:call-template>
        </xsl:attribute>
      </input>
    </div>
  </xsl:if>
</xsl:template>

<xsl:template match="IMAGE">
  <xsl:if test="@validity = 'true'">
    <xsl:variable name="id"><xsl:call-template name="number"><xsl:with-param name="text" select="@ID"/></xsl:call-template></xsl:variable>
    <div style="text-align:center">
      <xsl:choose>
        <xsl:when test="@intern = 'TRUE'">
          <img src="res:/CUS/#239" alt="{@label}"><xsl:call-template name="unique-display-id"/></img>
        </xsl:when>
        <xsl:otherwise>
          <img ID="{$id}" alt="{@label}" onload="ResizeImage({$id})">
            <xsl:call-template name="unique-display-id"/>
            <!-- The file comes from the DTM: a script address is no picture. -->
            <xsl:variable name="scheme" select="translate(substring-before(translate(@path, '&#9;&#10;&#13; ', ''), ':'), $upper, $lower)"/>
            <xsl:if test="not(contains($scriptSchemes, concat('|', $scheme, '|')))">
              <xsl:attribute name="src"><xsl:value-of select="@path"/></xsl:attribute>
            </xsl:if>
            <xsl:choose>
              <xsl:when test="METHOD">
                <xsl:attribute name="title"><xsl:value-of select="concat(@help, $lineFeed, 'Click on image to call referenced method')"/></xsl:attribute>
                <xsl:attribute name="style">cursor:pointer</xsl:attribute>
                <xsl:attribute name="onclick">
                  <xsl:call-template name="event-call"><xsl:with-param name="id" select="METHOD/@ID"/><xsl:with-param name="event" select="'MethodCall'"/></xsl:call-template>
                </xsl:attribute>
              </xsl:when>
              <xsl:when test="MENU">
                <xsl:attribute name="title"><xsl:value-of select="concat(@help, $lineFeed, 'Click on image to open referenced menu')"/></xsl:attribute>
                <xsl:attribute name="style">cursor:pointer</xsl:attribute>
                <xsl:attribute name="onclick">
                  <xsl:call-template name="event-call"><xsl:with-param name="id" select="MENU/@ID"/><xsl:with-param name="event" select="'ShowMenu'"/></xsl:call-template>
                </xsl:attribute>
              </xsl:when>
              <xsl:otherwise>
                <xsl:attribute name="title"><xsl:value-of select="@help"/></xsl:attribute>
              </xsl:otherwise>
            </xsl:choose>
          </img>
        </xsl:otherwise>
      </xsl:choose>
    </div>
  </xsl:if>
</xsl:template>

<xsl:template match="CHART">
  <xsl:if test="@validity = 'true'">
    <!-- The variables of the chart's first source, written below it or, as the menu format nests them, in
         the values of its members. -->
    <xsl:variable name="params">
      <xsl:for-each select="(SOURCE | MEMBER/SOURCE)[1]">
        <xsl:apply-templates select="VARIABLE | MEMBER/VALUE/VARIABLE" mode="param"/>
      </xsl:for-each>
    </xsl:variable>
    <xsl:choose>
      <!-- Bar charts are drawn by the bar control from their parameters. -->
      <xsl:when test="@type = 'HORIZONTAL_BAR'">
        <xsl:call-template name="display-control">
          <xsl:with-param name="classId" select="$classBar"/>
          <xsl:with-param name="withTooltip" select="true()"/>
          <xsl:with-param name="params" select="$params"/>
        </xsl:call-template>
      </xsl:when>
      <xsl:when test="@type = 'VERTICAL_BAR'">
        <xsl:call-template name="display-control">
          <xsl:with-param name="classId" select="$classBar"/>
          <xsl:with-param name="centred" select="true()"/>
          <xsl:with-param name="withTooltip" select="true()"/>
          <xsl:with-param name="params" select="$params"/>
        </xsl:call-template>
      </xsl:when>
      <xsl:when test="@type = 'GAUGE'">
        <xsl:call-template name="display-control">
          <xsl:with-param name="classId" select="$classChart"/>
          <xsl:with-param name="centred" select="true()"/>
          <xsl:with-param name="withTooltip" select="true()"/>
          <xsl:with-param name="params" select="$params"/>
        </xsl:call-template>
      </xsl:when>
      <xsl:when test="@type = 'STRIP' or @type = 'SCOPE' or @type = 'SWEEP'">
        <xsl:call-template name="display-control">
          <xsl:with-param name="classId" select="$classChart"/>
          <xsl:with-param name="withTooltip" select="true()"/>
          <xsl:with-param name="displayMode" select="string(number(@type = 'SCOPE') + 2 * number(@type = 'SWEEP'))"/>
          <xsl:with-param name="params" select="$params"/>
        </xsl:call-template>
      </xsl:when>
    </xsl:choose>
  </xsl:if>
</xsl:template>

<xsl:template match="GRAPH">
  <xsl:if test="@validity = 'true'">
    <xsl:call-template name="display-control">
      <xsl:with-param name="classId" select="$classGraph"/>
      <xsl:with-param name="centred" select="true()"/>
      <xsl:with-param name="withTooltip" select="true()"/>
    </xsl:call-template>
  </xsl:if>
</xsl:template>

<xsl:template match="GRID">
  <xsl:if test="@validity = 'true'">
    <xsl:call-template name="display-control">
      <xsl:with-param name="classId" select="$classGrid"/>
      <xsl:with-param name="withTooltip" select="true()"/>
      <xsl:with-param name="withName" select="true()"/>
    </xsl:call-template>
  </xsl:if>
</xsl:template>

<!-- ===== Variables ===== -->

<xsl:template match="VARIABLE">
  <xsl:param name="labelSize" select="''"/>
  <xsl:if test="../@validity = 'true'">
    <xsl:variable name="key"><xsl:call-template name="value-key"/></xsl:variable>
    <xsl:variable name="keyNumber"><xsl:call-template name="number"><xsl:with-param name="text" select="$key"/></xsl:call-template></xsl:variable>
    <xsl:variable name="item" select="../ancestor::ITEM[1]"/>
    <xsl:variable name="bitValue" select="ancestor::BITVALUE[1]"/>
    <div>
      <xsl:choose>
        <xsl:when test="name(..) = 'BITVALUE'">
          <span class="label_span"><label for="{@displayId}"><img src="res:/CUS/#220" width="16" height="16" hspace="4" alt=""/></label></span>
        </xsl:when>
        <xsl:when test="not(contains($item/@qualifier, 'NO_LABEL'))">
          <span class="label_span">
            <label for="{@displayId}" title="{@help}">
              <xsl:if test="$labelSize != ''"><xsl:attribute name="style"><xsl:value-of select="concat('font-size:', $labelSize)"/></xsl:attribute></xsl:if>
              <b><xsl:value-of select="@label"/></b>
              <img src="res:/CUS/#220" width="16" height="16" hspace="4" alt=""/>
            </label>
          </span>
        </xsl:when>
      </xsl:choose>
      <xsl:choose>
        <xsl:when test="@type = 'INDEX' or @type = 'ENUMERATED' or (@type = 'INTEGER' and ENUMERATOR)">
          <xsl:call-template name="enumeration-select"><xsl:with-param name="key" select="$keyNumber"/></xsl:call-template>
        </xsl:when>
        <xsl:when test="@type = 'BITENUMERATED' and not($bitValue)">
          <object ID="{@displayId}" ParId="{$keyNumber}" NAME="{@name}" classid="{$classBitEnumeration}">
            <xsl:call-template name="unique-display-id"/>
            <xsl:variable name="sizes" select="substring-after(@style, ' ')"/>
            <xsl:variable name="columns" select="number(substring-before($sizes, ' '))"/>
            <xsl:variable name="lines" select="number(substring-after($sizes, ' '))"/>
            <xsl:choose>
              <xsl:when test="starts-with(@style, 'MULTILINE') and $columns = $columns and $lines = $lines">
                <xsl:attribute name="width"><xsl:value-of select="$columns * 9 + 20"/></xsl:attribute>
                <xsl:attribute name="height"><xsl:value-of select="$lines * 17 + 8"/></xsl:attribute>
              </xsl:when>
              <xsl:otherwise>
                <xsl:attribute name="height">
                  <xsl:call-template name="control-height"><xsl:with-param name="size" select="@display_height"/></xsl:call-template>
                </xsl:attribute>
              </xsl:otherwise>
            </xsl:choose>
            <xsl:apply-templates select="." mode="param"/>
          </object>
        </xsl:when>
        <xsl:when test="@type = 'BITENUMERATED'">
          <xsl:variable name="bit" select="BITENUMERATOR[@value = $bitValue/@value][1]"/>
          <input type="checkbox" ID="{@displayId}" NAME="{@name}" bitId="{$bitValue/@value}" title="{$bit/@help}">
            <xsl:attribute name="ParId"><xsl:call-template name="number"><xsl:with-param name="text" select="@ID"/></xsl:call-template></xsl:attribute>
            <xsl:call-template name="unique-display-id"/>
            <xsl:call-template name="field-events"><xsl:with-param name="key" select="$keyNumber"/><xsl:with-param name="change" select="'onclick'"/></xsl:call-template>
            <xsl:if test="not(@handling = 'ReadWrite')"><xsl:attribute name="disabled">disabled</xsl:attribute></xsl:if>
          </input>
          <xsl:value-of select="$bit/@description"/>
        </xsl:when>
        <xsl:when test="(@type = 'ASCII' or @type = 'PACKED_ASCII') and (contains(@value, $lineFeed) or contains(../@value, $lineFeed) or contains(@style, 'MULTILINE'))">
          <!-- Directly in the field's div, so the status picture is found beside it. -->
          <pre ID="{@displayId}" ParId="{$keyNumber}" NAME="{@name}" type="MULTILINE" class="multiline">
            <xsl:call-template name="unique-display-id"/>
            <xsl:if test="not(@handling = 'ReadWrite')"><xsl:attribute name="readonly">true</xsl:attribute></xsl:if>
            <xsl:value-of select="concat(../@value, $lineFeed)"/>
          </pre>
        </xsl:when>
        <xsl:otherwise>
          <xsl:call-template name="text-input"><xsl:with-param name="key" select="$keyNumber"/></xsl:call-template>
        </xsl:otherwise>
      </xsl:choose>
      <xsl:if test="string-length(@unit) &gt; 0 and not(contains($item/@qualifier, 'NO_UNIT'))">
        <span class="unit"><xsl:value-of select="@unit"/></span>
      </xsl:if>
    </div>
  </xsl:if>
</xsl:template>

<xsl:template name="field-events">
  <xsl:param name="key"/>
  <xsl:param name="change"/>
  <xsl:attribute name="onfocus">
    <xsl:call-template name="event-call"><xsl:with-param name="id" select="$key"/><xsl:with-param name="event" select="'OnReceivedFocus'"/></xsl:call-template>
  </xsl:attribute>
  <xsl:attribute name="onblur">
    <xsl:call-template name="event-call"><xsl:with-param name="id" select="$key"/><xsl:with-param name="event" select="'OnLostFocus'"/></xsl:call-template>
  </xsl:attribute>
  <xsl:attribute name="{$change}">
    <xsl:call-template name="event-call"><xsl:with-param name="id" select="$key"/><xsl:with-param name="event" select="'OnChange'"/></xsl:call-template>
  </xsl:attribute>
</xsl:template>

<xsl:template name="enumeration-select">
  <xsl:param name="key"/>
  <xsl:variable name="displayId" select="@displayId"/>
  <select ID="{@displayId}" NAME="{@name}" ParId="{$key}">
    <xsl:call-template name="unique-display-id"/>
    <xsl:attribute name="onchange">
      <xsl:call-template name="event-call"><xsl:with-param name="id" select="$key"/><xsl:with-param name="event" select="'OnChange'"/></xsl:call-template>
    </xsl:attribute>
    <xsl:attribute name="onmouseover">
      <xsl:text>doTooltip(event,'</xsl:text>
      <xsl:call-template name="tooltip-id">
        <xsl:with-param name="displayId" select="$displayId"/>
        <xsl:with-param name="value" select="ENUMERATOR[1]/@value"/>
      </xsl:call-template>
      <xsl:text>')</xsl:text>
    </xsl:attribute>
    <xsl:attribute name="onmouseout">hideTip()</xsl:attribute>
    <xsl:for-each select="ENUMERATOR">
      <option value="{@value}">
        <xsl:choose>
          <xsl:when test="string-length(@description) &gt; 0"><xsl:value-of select="@description"/></xsl:when>
          <xsl:otherwise><xsl:value-of select="@value"/></xsl:otherwise>
        </xsl:choose>
      </option>
    </xsl:for-each>
  </select>
  <xsl:for-each select="ENUMERATOR[string-length(@help) &gt; 0]">
    <div class="tooltip">
      <xsl:attribute name="ID">
        <xsl:call-template name="tooltip-id">
          <xsl:with-param name="displayId" select="$displayId"/>
          <xsl:with-param name="value" select="@value"/>
        </xsl:call-template>
      </xsl:attribute>
      <xsl:value-of select="@help"/>
    </div>
  </xsl:for-each>
</xsl:template>

<xsl:template name="text-input">
  <xsl:param name="key"/>
  <xsl:variable name="type" select="translate(@type, $lower, $upper)"/>
  <xsl:variable name="name" select="translate(@name, $lower, $upper)"/>
  <input ID="{@displayId}" ParId="{$key}" NAME="{@name}">
    <xsl:if test="$type = 'PASSWORD'"><xsl:attribute name="type">password</xsl:attribute></xsl:if>
    <xsl:call-template name="unique-display-id"/>
    <xsl:if test="not($type = 'ASCII' or $type = 'PACKED_ASCII' or $type = 'PASSWORD' or $type = 'VISIBLE')">
      <xsl:attribute name="style">text-align:right</xsl:attribute>
    </xsl:if>
    <xsl:attribute name="size">
      <xsl:choose>
        <xsl:when test="contains($inputSize20, concat('|', $name, '|'))">20</xsl:when>
        <xsl:when test="$name = 'PHYS_MESSAGE'">30</xsl:when>
        <xsl:otherwise>15</xsl:otherwise>
      </xsl:choose>
    </xsl:attribute>
    <xsl:call-template name="field-events"><xsl:with-param name="key" select="$key"/><xsl:with-param name="change" select="'onkeypress'"/></xsl:call-template>
    <xsl:if test="not(@handling = 'ReadWrite')"><xsl:attribute name="disabled">disabled</xsl:attribute></xsl:if>
    <!-- A password never reaches the page; the control writes its placeholder. -->
    <xsl:if test="not($type = 'PASSWORD')"><xsl:attribute name="value"><xsl:value-of select="../@value"/></xsl:attribute></xsl:if>
  </input>
</xsl:template>

</xsl:stylesheet>
